#!/usr/bin/env python3
"""Reads Quenwirth.dll back on Linux: its export table, imports and version resource.

    ModuleFileTests.py <Quenwirth.dll> <x86_64-w64-mingw32-objdump>
"""
import re
import struct
import subprocess
import sys
import unittest

MODULE = None
OBJDUMP = None

# Windows' own DLLs; anything else in the import table would have to ship with the module.
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "version.dll", "wininet.dll", "winmm.dll", "ws2_32.dll", "wsock32.dll", "rpcrt4.dll",
    "uuid.dll", "opengl32.dll", "comctl32.dll", "dwmapi.dll", "setupapi.dll", "crypt32.dll",
}

RT_VERSION = 16
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


#==============================================================================
class PeImage:
    """The few parts of a PE32+ file that locate its resources."""

    def __init__(self, data):
        self.data = data
        peOffset = struct.unpack_from("<I", data, 0x3C)[0]
        if data[peOffset:peOffset + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        numSections, optionalSize = struct.unpack_from("<2xH12xH", data, peOffset + 4)
        optional = peOffset + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x20B:
            raise ValueError("not a PE32+ image")
        self.resourceRva, self.resourceSize = struct.unpack_from("<II", data, optional + 112 + 2 * 8)
        sectionTable = optional + optionalSize
        self.sections = [struct.unpack_from("<8xIIII", data, sectionTable + 40 * i)
                         for i in range(numSections)]   # virtual size, RVA, raw size, raw offset

    def offsetOf(self, rva):
        for virtualSize, start, rawSize, rawOffset in self.sections:
            if start <= rva < start + max(virtualSize, rawSize):
                return rawOffset + rva - start
        raise ValueError("RVA 0x%x lies in no section" % rva)

    def resource(self, typeId):
        """The data of the first resource of a type, whatever its name and language."""
        base = self.offsetOf(self.resourceRva)
        entry = self._findEntry(base, base, typeId)
        while entry & 0x80000000:
            entry = self._firstEntry(base, base + (entry & 0x7FFFFFFF))
        rva, size = struct.unpack_from("<II", self.data, base + entry)
        return self.data[self.offsetOf(rva):self.offsetOf(rva) + size]

    def _entries(self, directory):
        named, numbered = struct.unpack_from("<12xHH", self.data, directory)
        for i in range(named + numbered):
            yield struct.unpack_from("<II", self.data, directory + 16 + 8 * i)

    def _findEntry(self, base, directory, wantedId):
        for nameOrId, target in self._entries(directory):
            if nameOrId == wantedId:
                return target
        raise KeyError("no resource of type %d" % wantedId)

    def _firstEntry(self, base, directory):
        for _, target in self._entries(directory):
            return target
        raise KeyError("empty resource directory")


#==============================================================================
def readVersionInfo(block):
    """Parses VS_VERSIONINFO into (fixed fields, {string name: value})."""

    def node(offset):
        length, valueLength, valueType = struct.unpack_from("<HHH", block, offset)
        keyEnd = offset + 6
        while block[keyEnd:keyEnd + 2] != b"\0\0":
            keyEnd += 2
        key = block[offset + 6:keyEnd].decode("utf-16-le")
        valueStart = (keyEnd + 2 + 3) & ~3
        valueBytes = valueLength * 2 if valueType == 1 else valueLength
        value = block[valueStart:valueStart + valueBytes]
        childStart = (valueStart + valueBytes + 3) & ~3
        children = []
        while childStart < offset + length:
            child = node(childStart)
            children.append(child)
            childStart = (childStart + child[3] + 3) & ~3
        return key, value, children, length

    key, value, children, _ = node(0)
    if key != "VS_VERSION_INFO":
        raise ValueError("no VS_VERSION_INFO")
    fixed = struct.unpack_from("<13I", value)
    if fixed[0] != FIXED_FILE_INFO_SIGNATURE:
        raise ValueError("bad VS_FIXEDFILEINFO signature")

    strings = {}
    for childKey, _, tables, _ in children:
        if childKey == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, text, _, _ in entries:
                    strings[name] = text.decode("utf-16-le").rstrip("\0")
    return fixed, strings


def versionOf(most, least):
    return (most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF)


def objdump(*arguments):
    return subprocess.run([OBJDUMP, *arguments, MODULE], check=True, capture_output=True,
                          text=True).stdout


#==============================================================================
class ExportTable(unittest.TestCase):
    def setUp(self):
        text = objdump("-p")
        self.exportSection = text.partition("The Export Tables")[2].partition("The Function Table")[0]
        self.imports = re.findall(r"^\s*DLL Name: (\S+)", text, re.MULTILINE)

    def testModuleNameIsQuenwirthDll(self):
        self.assertRegex(self.exportSection, r"(?m)^Name\s+[0-9a-f]+\s+Quenwirth\.dll$")

    def testOnlyExportIsVstPluginMain(self):
        names = re.findall(r"^\s*\[\s*\d+\]\s+(\S+)$", self.exportSection, re.MULTILINE)
        self.assertEqual(names, ["VSTPluginMain"])

    def testImportsOnlyWindowsSystemDlls(self):
        self.assertIn("KERNEL32.dll", self.imports)
        self.assertEqual([d for d in self.imports if d.lower() not in SYSTEM_DLLS], [])


class VersionResource(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(MODULE, "rb") as f:
            cls.fixed, cls.strings = readVersionInfo(PeImage(f.read()).resource(RT_VERSION))

    def testStrings(self):
        expected = {
            "ProductName": "Quenwirth",
            "FileDescription": "Quenwirth",
            "CompanyName": "Dornveld Labs",
            "FileVersion": "0.9.0",
            "ProductVersion": "0.9.0",
        }
        for name, value in expected.items():
            with self.subTest(name=name):
                self.assertEqual(self.strings.get(name), value)

    def testFixedFileVersion(self):
        self.assertEqual(versionOf(self.fixed[2], self.fixed[3]), (0, 9, 0, 0))

    def testFixedProductVersion(self):
        self.assertEqual(versionOf(self.fixed[4], self.fixed[5]), (0, 0, 0, 0))


if __name__ == "__main__":
    MODULE, OBJDUMP = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
