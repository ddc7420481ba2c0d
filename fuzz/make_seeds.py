#!/usr/bin/env python3
"""Writes the starting corpus of every harness into OUT/<harness>/, from the repository's
fixtures and a few hand-made inputs. Standard library only; the same bytes on every run.

    python3 fuzz/make_seeds.py OUT
"""
import io
import pathlib
import struct
import sys
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "fixtures"


def dotnet_string(text: bytes) -> bytes:
    out, n = bytearray(), len(text)
    while True:
        byte, n = n & 0x7F, n >> 7
        out.append(byte | (0x80 if n else 0))
        if not n:
            return bytes(out) + text


def sam(tag=b"MNIR", name=b"Basalt-1", n_raw=125, absorbance=125, raw=125, ticks=638505760891234567,
        wl=(908.0, 1676.0), trailing=b""):
    out = dotnet_string(tag) + dotnet_string(b"3.1")
    out += struct.pack("<5I", 1, 125, n_raw, 0, 1700)
    out += dotnet_string(name) + b"\0" + dotnet_string(b"M1-0001234")
    out += struct.pack("<3dq", 29.5, wl[0], wl[1], ticks) + b"\0" * 4
    out += dotnet_string(b"Reflectance") + b"\x11" * 24
    out += struct.pack(f"<{absorbance}d", *[0.25 + 1e-3 * i for i in range(absorbance)])
    out += struct.pack(f"<{raw}d", *[30000.0] * raw)
    return out + trailing


def sam_seeds():
    return {
        "valid": sam(),
        "long_name": sam(name=b"N" * 130),
        "utf8_name": sam(name="Grès-1".encode()),
        "lower_tag": sam(tag=b"mnir"),
        "empty_tag": sam(tag=b""),
        "short_payload": sam(absorbance=0, raw=100),
        "trailing_bytes": sam(trailing=b"\1\2\3"),
        "only_raw": sam(absorbance=0),
        "negative_ticks": sam(ticks=-1),
        "late_ticks": sam(ticks=3155378976000000000),
        "one_point": sam(absorbance=1, wl=(1000.0, 1000.0)),
        "cut_header": sam()[:40],
    }


SERIES_SEPARATOR = b"\0SERIES\0"


def sam_series_seeds():
    def series(*files):
        return SERIES_SEPARATOR.join(files)
    return {
        "three": series(sam(name=b"A-1"), sam(name=b"A-2"), sam(name=b"")),
        "other_axis": series(sam(name=b"A-1"), sam(name=b"A-2", wl=(908.0, 1650.0))),
        "fewer_points": series(sam(), sam(absorbance=100)),
        "damaged": series(sam(), sam(tag=b"ABCD"), sam()[:40]),
        "narrow_axis": series(sam(wl=(1350.0, 1500.0)), sam(wl=(1350.0, 1500.0))),
    }


def csv_lines(path, lines, columns=None):
    rows = path.read_text(encoding="utf-8").splitlines()[:lines]
    if columns:
        rows = [",".join(r.split(",")[:columns]) for r in rows]
    return ("\n".join(rows) + "\n").encode()


def csv_seeds():
    tables = {
        "twin_narrow": csv_lines(FIXTURES / "analysis" / "workbook_twin.csv", 12, 14),
        "demo_narrow": csv_lines(FIXTURES / "demo_1_twin.csv", 12, 10),
        "twin_wide": csv_lines(FIXTURES / "analysis" / "workbook_twin.csv", 4),
        "semicolon_commas": b"Sample;1342;1400;1512\nA-1;0,5;0,25;1,5e-3\nA-2;0,4;0,3;1\n",
        "quoted_commas": b'Sample,1342,1400,1512\nA-1,"0,5","0,25",1\n',
        "metadata": b"Sample,1342,1364,Temp,,Temp\r\nA-1,1,2,20.5,x,y\r\nB_2,3,4,,,\r\n",
        "bad_metadata": b"Sample, 1342, 1364, Temp, 1384\nA, 1, 2, 3, 4\n",
        "blank_rows": b"Sample\t1342\t1400\n\n\t\t\nA\t1\t2\n\nB\t\t3\n",
        "bom_crlf": b"\xef\xbb\xbfSample,1342,1400\r\nA,1e3,-2\r\n\"B\nC\",3,4",
        "quotes_spanning": b"'Sample','1342','1400'\n'A''s',1,2\n'B\r\nC',3,4\n",
        "odd_numbers": b"Sample,1_342,1400,nan\nA,.5,5.,x\nB,\xd9\xa1,1__0,-inf\n",
        "one_odd_line": b"Sample,1342,1400\n" + b"A,1,2\n" * 18 + b"B;1;2\n",
        "not_utf8": b"Sample,1342,1400\nA\xff,1,2\n",
        "utf16": "Sample,1342,1400\nA,1,2\n".encode("utf-16"),
    }
    return tables


def csv_windows_seeds():
    # Three bytes of layout first: which boundary (even: the quick route's window, odd: the
    # stream's block), how far before it the cut lands, where in the table the cut lies.
    seeds = {}
    for name, body in csv_seeds().items():
        seeds[name + "_window"] = b"\x00\x11\x80" + body
        seeds[name + "_block"] = b"\x01\x05\x40" + body
    return seeds


def xml_parts(book):
    with zipfile.ZipFile(book) as z:
        names = z.namelist()
        sheets = sorted(n for n in names if n.startswith("xl/worksheets/sheet"))
        strings = z.read("xl/sharedStrings.xml") if "xl/sharedStrings.xml" in names else None
        styles = z.read("xl/styles.xml") if "xl/styles.xml" in names else None
        return [z.read(s) for s in sheets], strings, styles


MAIN = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def sheet_xml(rows: bytes) -> bytes:
    return b'<?xml version="1.0" encoding="UTF-8"?><worksheet ' + MAIN + b"><sheetData>" + rows + \
        b"</sheetData></worksheet>"


SMALL_ROWS = (b'<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1342</v></c><c r="C1"><v>1512.5</v>'
              b'</c><c r="D1" t="inlineStr"><is><t>Temp</t></is></c></row>'
              b'<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3"><f>1+1</f><v>0.25</v></c>'
              b'<c r="C3" t="str"><v>-1e-3</v></c><c r="D3" s="1"><v>45366.25</v></c></row>'
              b'<row r="4"><c r="A4" t="b"><v>1</v></c><c r="B4" t="e"><v>#N/A</v></c>'
              b'<c r="C4" t="d"><v>2024-03-15T06:00:00</v></c><c r="E4"><v>7</v></c></row>')
SMALL_STRINGS = (b'<?xml version="1.0" encoding="UTF-8"?><sst ' + MAIN + b' count="2" uniqueCount="2">'
                 b'<si><t>Sample</t></si><si><r><rPr><b/></rPr><t>Basalt</t></r><r><t xml:space="preserve">-1 _x000D_&amp;&#x41;</t></r></si></sst>')
SMALL_STYLES = (b'<?xml version="1.0" encoding="UTF-8"?><styleSheet ' + MAIN + b'><numFmts count="1">'
                b'<numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/></numFmts><cellXfs count="2">'
                b'<xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>')


def xlsx_sheet_seeds():
    seeds = {}
    for book in sorted((FIXTURES / "xlsx").glob("*.xlsx")):
        sheets, strings, styles = xml_parts(book)
        for i, sheet in enumerate(sheets):
            parts = [sheet] + ([strings] if strings or styles else []) + ([styles] if styles else [])
            seeds[f"{book.stem}_{i + 1}"] = b"\xff\xff".join(p or b"" for p in parts)
    small = sheet_xml(SMALL_ROWS)
    seeds["small"] = small + b"\xff\xff" + SMALL_STRINGS + b"\xff\xff" + SMALL_STYLES
    seeds["small_no_strings"] = sheet_xml(b'<row r="1"><c r="A1" t="inlineStr"><is><t>S</t></is></c>'
                                          b'<c r="B1"><v>1</v></c><c r="C1"><v>2</v></c></row>')
    seeds["small_prefixed"] = (b'<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                               b'<x:sheetData><x:row><x:c><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>')
    seeds["small_crossing_buffer"] = b"\xff\xfe1048560\n" + small + b"\xff\xff" + SMALL_STRINGS
    seeds["comment_cdata"] = sheet_xml(b'<!-- a --><?pi x?><row><c t="inlineStr"><is><t><![CDATA[<a>]]></t>'
                                       b'</is></c></row>')
    return seeds


def xlsx_book(parts):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return buffer.getvalue()


def xlsx_bytes_seeds():
    seeds = {book.stem: book.read_bytes() for book in sorted((FIXTURES / "xlsx").glob("*.xlsx"))}
    rel = b"http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    rels = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
            b'package/2006/relationships"><Relationship Id="rId1" Type="' + rel +
            b'/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    workbook = (b'<?xml version="1.0" encoding="UTF-8"?><workbook ' + MAIN + b' xmlns:r="' + rel +
                b'"><workbookPr date1904="1"/><bookViews><workbookView activeTab="0"/></bookViews>'
                b'<sheets><sheet name="S" sheetId="1" r:id="rIdS1"/></sheets></workbook>')
    book_rels = (b'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                 b'package/2006/relationships"><Relationship Id="rIdS1" Type="' + rel +
                 b'/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rIdT" Type="' + rel +
                 b'/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rIdY" Type="' + rel +
                 b'/styles" Target="styles.xml"/></Relationships>')
    seeds["small"] = xlsx_book([
        ("[Content_Types].xml", b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
        ("_rels/.rels", rels), ("xl/workbook.xml", workbook), ("xl/_rels/workbook.xml.rels", book_rels),
        ("xl/worksheets/sheet1.xml", sheet_xml(SMALL_ROWS)), ("xl/sharedStrings.xml", SMALL_STRINGS),
        ("xl/styles.xml", SMALL_STYLES)])
    return seeds


def recipe_seeds():
    delivered = (ROOT / "resources" / "demo_preprocessing_recipe.json").read_bytes()
    return {
        "delivered": delivered,
        "bom": b"\xef\xbb\xbf" + delivered,
        "empty_steps": b'{"approved": true, "version": "v", "transforms": [], "per_transform": []}',
        "approved_one": b'{"approved": 1, "version": "v", "transforms": [], "per_transform": []}',
        "approved_text": b'{"approved": "true", "version": "v", "transforms": [], "per_transform": []}',
        "short_parameters": b'{"approved": true, "version": "v", "transforms": ["snv_full_range"], '
                            b'"per_transform": []}',
        "unknown_step": b'{"approved": true, "version": "v", "transforms": ["smooth"], "per_transform": [{}]}',
        "standardize_twice": b'{"approved": true, "version": "v", "extra": [1, 2.5e3, null], "transforms": '
                             b'["standardize_columns", "standardize_columns"], "per_transform": [{"a": 1}, {}]}',
        "escapes": b'{"approved": true, "version": "\\u00e9\\ud83d\\ude00", "transforms": ["snv_full_range"], '
                   b'"per_transform": [{"k": "\\"\\\\\\/"}]}',
        "not_object": b'[true]',
    }


def main():
    out = pathlib.Path(sys.argv[1])
    for harness, seeds in (("sam_fuzzer", sam_seeds()), ("sam_series_fuzzer", sam_series_seeds()),
                           ("csv_fuzzer", csv_seeds()),
                           ("csv_windows_fuzzer", csv_windows_seeds()),
                           ("xlsx_bytes_fuzzer", xlsx_bytes_seeds()),
                           ("xlsx_sheet_fuzzer", xlsx_sheet_seeds()), ("recipe_fuzzer", recipe_seeds())):
        folder = out / harness
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)
        # What the harness once found, kept as a regression fixture, is always tried again.
        for finding in sorted((FIXTURES / "fuzz" / harness).glob("*")):
            (folder / ("finding_" + finding.name)).write_bytes(finding.read_bytes())


if __name__ == "__main__":
    main()
