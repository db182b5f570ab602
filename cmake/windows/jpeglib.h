/*  JUCE includes the system's jpeglib.h inside its namespace juce::jpeglibNamespace and
    then names jpeglibNamespace::boolean. libjpeg's Windows configuration declares `boolean`
    only when rpcndr.h has not, and windows.h (which reads rpcndr.h) always comes first in
    JUCE, so declare it here, in that namespace, with the type the library was built with.
*/
typedef unsigned char boolean;
#include_next <jpeglib.h>
