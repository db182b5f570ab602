# The Windows module, cross-built with MinGW-w64 (see mingw-w64-x86_64.cmake).

# MinGW lacks the Direct2D and DirectWrite headers JUCE wants; it draws with its software
# renderer and GDI fonts instead. The framework's larger sources exceed COFF's section limit
# without optimisation.
target_compile_definitions(Quenwirth PUBLIC JUCE_DIRECT2D=0 JUCE_USE_DIRECTWRITE=0)
target_compile_options(Quenwirth PUBLIC -Wa,-mbig-obj)

# Debian's JUCE takes zlib, libpng and libjpeg from the system; here they are static MinGW
# archives (zlib from Debian's package, the other two built by scripts/build-windows.sh), so
# prefer .a to import libraries.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(Quenwirth PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)

# jpeglib.h is read inside JUCE's own namespace, which must declare `boolean` itself.
target_include_directories(Quenwirth BEFORE PRIVATE ${CMAKE_CURRENT_LIST_DIR}/windows)

# The module's identity: VSTPluginMain as the only export of Quenwirth.dll, and the version
# resource juceaide writes from the plug-in's name, company and version.
set(QUENWIRTH_EXPORTS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/Quenwirth.def)
target_sources(Quenwirth_VST PRIVATE ${QUENWIRTH_EXPORTS})
_juce_add_resources_rc(Quenwirth Quenwirth_VST)
