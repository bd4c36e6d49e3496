#!/usr/bin/env python3
"""The proxy model of the compound value types and its check against the engine's registry.

The model is the one set of tables the proxy library is built from, read where it lives:
  - the type rows of OZM_ENGINE_VALUE_TYPES in EngineValue.h (function name, engine type, proxy structure),
    in bind order;
  - the member rows in EngineValue.cpp: OZM_SLOTS (and the OZM_SLOTS_234 families) and
    OZM_MEMBERWISE_TYPE, one published field name per member, in field order.

  proxygen.py --list                 the model, one type a line
  proxygen.py --verify DUMP          every row against a registry dump (tests/data/registry/EngineStartup.txt,
                                     which the engine's own tests keep equal to the live registry)
  proxygen.py --self-test            the checks catch the faults they are for

Standard library only.
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(HERE, "Unmanaged", "ProxyInterfaceDLL")

# Types the engine does not register yet: bound field by field, refused by name at run time.
NOT_REGISTERED = {
    "OzmIJKRange",
    "OzmTriangle",
    "OzmCellConnection",
    "OzmLine",
    "OzmTetrahedron",
    "OzmDataValueLabel",
    "OzmAlphaHandle",
    "OzmColorHandle",
    "OzmShapeLabel",
    "N32N32Pair",
    "OzmQBXConnection",
    "OzmQBXConnection2D",
    "OzmQBXConnection3D",
    "OzmBrushStroke3D",
    "OzmQBXPolyhedraPrimitive",
    "OzmQBXSpreadSeedPoint",
    "OzmThresholdRange",
    "OzmControllerTarget",
    "OzmLogRenderingSegment",
    "OzmMaterialBLOB",
    "OzmSeismicLineIntersection",
    "OzmSample3DReadout",
    "OzmClippingPlane",
    "OzmRenderedIJKRange",
    "OzmGridBackgroundPatch",
    "OzmRenderExternalParameters",
    "OzmCaveViewport",
    "OzmBLOBListItem",
    "N32OzmStringPair",
    "OzmCompositeTestSubObj",
}
# Types the engine reserves without members so far: every field refused by name at run time.
WITHOUT_MEMBERS = {
    "OzmRenderStateResult",
    "OzmProbeTestResult",
    "OzmMaterialLookupResult",
    "OzmTransferFunctionLookupResult",
    "OzmMouseState",
}
# Engine members the proxy structures leave out on purpose (icons, alias lists, explorer context, type
# ids, and the intersection's result lists, which clients reach as list members of the intersection object).
UNBOUND_MEMBERS = {
    "OzmEnumValue": {"InternalValueStringAliases", "Bmp"},
    "OzmIntersection": {
        "ObjectTypeHit",
        "VolumeIntersection",
        "TransferFunctionLookupResult",
        "MaterialLookupResult",
        "PropertyLookupResult",
        "RenderStateResult",
        "ProbeTestResult",
    },
    "OzmCreateObjInfo": {"ObjType"},
    "OzmNameValuePair": {
        "NameHeadingIconNormal",
        "NameHeadingIconOpen",
        "ObjTypeValue",
        "ObjTypeTarget",
        "Indent",
        "AutoReloadTime",
        "EnumValue",
    },
    "OzmRL": {"OzmRLContext", "OzmRLObjType"},
    "OzmRLSelectionState": {"OzmRLContext", "OzmRLObjType"},
}


# Model fields a later module registers on a type that already has its other members.
LATER_MEMBERS = {
    "OzmVolumeIntersection": {"VB"},
}


class ModelError(Exception):
    pass


def _macro_block(text, head):
    """The body of a multi-line #define starting with `head`, continuation backslashes removed."""
    start = text.find(head)
    if start < 0:
        raise ModelError("no " + head)
    lines = []
    for line in text[start:].splitlines():
        stripped = line.rstrip()
        lines.append(stripped.rstrip("\\"))
        if not stripped.endswith("\\"):
            break
    return " ".join(lines[1:]) if len(lines) > 1 else ""


def _calls(text, name):
    """The argument texts of every call `name(...)` outside preprocessor lines (nested parentheses kept)."""
    kept, in_directive = [], False
    for line in text.splitlines():
        if not in_directive and not line.lstrip().startswith("#"):
            kept.append(line)
            continue
        in_directive = line.rstrip().endswith("\\")
    code = "\n".join(kept)
    result = []
    for match in re.finditer(r"\b" + re.escape(name) + r"\(", code):
        depth, i = 1, match.end()
        while depth and i < len(code):
            depth += {"(": 1, ")": -1}.get(code[i], 0)
            i += 1
        result.append(code[match.end() : i - 1])
    return result


def _split_args(args):
    parts, depth, cur = [], 0, ""
    for ch in args:
        if ch == "," and depth == 0:
            parts.append(cur.strip())
            cur = ""
            continue
        depth += {"(": 1, ")": -1}.get(ch, 0)
        cur += ch
    if cur.strip():
        parts.append(cur.strip())
    return parts


def _quoted(arg):
    match = re.fullmatch(r'"([^"]*)"', arg.strip())
    if not match:
        raise ModelError("not a quoted name: " + arg)
    return match.group(1)


def read_model(header_text, source_text):
    """[(function name, engine type, proxy structure, [field, ...])] in bind order."""
    rows = []
    body = _macro_block(header_text, "#define OZM_ENGINE_VALUE_TYPES(X)")
    for match in re.finditer(r'X\(\s*(\w+)\s*,\s*"([^"]+)"\s*,\s*([\w:]+)\s*\)', body):
        rows.append(match.groups())
    if not rows:
        raise ModelError("no type rows")

    fields = {}

    def add(engine, names):
        if engine in fields:
            raise ModelError("two member rows for " + engine)
        fields[engine] = names

    for args in _calls(source_text, "OZM_SLOTS"):
        parts = _split_args(args)
        add(_quoted(parts[1]), [_quoted(p) for p in parts[2:]])
    # The vector families: the family macro's own rows with the kind put in.
    family = _macro_block(source_text, "#define OZM_SLOTS_234(KIND)")
    for kind in _calls(source_text, "OZM_SLOTS_234"):
        kind = kind.strip()
        if kind == "KIND":
            continue
        for args in _calls(family, "OZM_SLOTS"):
            parts = _split_args(args)
            engine = re.sub(r'#KIND\s*"', '"' + kind, parts[1])
            add(_quoted(engine), [_quoted(p) for p in parts[2:]])
    for args in _calls(source_text, "OZM_MEMBERWISE_TYPE"):
        parts = _split_args(args)
        names = []
        for p in parts[3:]:
            match = re.fullmatch(r"OZM_M\((\w+)\)", p)
            if not match:
                raise ModelError("not a member row: " + p)
            names.append(match.group(1))
        add(_quoted(parts[1]), names)

    model, seen = [], set()
    for name, engine, struct in rows:
        if engine in seen:
            raise ModelError("two type rows for " + engine)
        seen.add(engine)
        if engine not in fields:
            raise ModelError("no member row for " + engine)
        if not fields[engine]:
            raise ModelError("no fields for " + engine)
        if len(set(fields[engine])) != len(fields[engine]):
            raise ModelError("a field named twice in " + engine)
        model.append((name, engine, struct, fields.pop(engine)))
    if fields:
        raise ModelError("member rows without a type row: " + ", ".join(sorted(fields)))
    return model


# The atomic engine kind of each C++ type a flat structure stores (ReadFlat/WriteFlat load it at the field).
C_KINDS = {
    "int32_t": "N32",
    "int64_t": "N64",
    "uint64_t": "U64",
    "uint32_t": "U32",
    "uint16_t": "U16",
    "int16_t": "N16",
    "uint8_t": "U8",
    "int8_t": "N8",
    "float": "R32",
    "double": "R64",
    "bool": "BOOL",
}


def read_flat_kinds(source_text, model):
    """{engine type: [engine kind of field 0, 1, ...]} for the types stored as one atomic C++ type."""
    by_struct = {}
    # The vector families: OZM_MEMBERS234(Prefix, C) stores X, Y (, Z (, T)) of PrefixVector2/3/4 as C.
    for prefix, ctype in re.findall(r"^OZM_MEMBERS234\((\w+), (\w+)\)", source_text, re.M):
        for n in (2, 3, 4):
            by_struct["%sVector%d" % (prefix, n)] = [ctype] * n
    for ctype, struct, body in re.findall(
        r"constexpr (\w+) (\w+)::\*const c_am\w+\[\] = \{([^}]*)\}", source_text
    ):
        if ctype in C_KINDS:
            by_struct[struct] = [ctype] * len(re.findall(r"&\w+::\w+", body))
    kinds = {}
    for _, engine, struct, fields in model:
        ctypes = by_struct.get(struct.split("::")[-1])
        if ctypes is None:
            continue
        if len(ctypes) != len(fields):
            raise ModelError("%s: %d stored members for %d fields" % (engine, len(ctypes), len(fields)))
        kinds[engine] = [C_KINDS[c] for c in ctypes]
    return kinds


def read_dump_kinds(text):
    """{type name: {member name: stored kind}} and the kind of any type name: the last base below
    "OzmSubObject" (U64 and N64 store alike, BOOL as N32, R32Wheel10 as R32)."""
    bases, member_types, current = {}, {}, None
    for line in text.splitlines():
        match = re.match(r'^\d+ "([^"]*)" base=(?:"([^"]*)"|-)', line)
        if match:
            current = match.group(1)
            bases[current] = match.group(2)
            member_types[current] = {}
            continue
        match = re.match(r'^  member \d+ .* name="([^"]*)" type="([^"]*)"', line)
        if match and current is not None:
            member_types[current][match.group(1)] = match.group(2)

    def stored(name):
        seen = set()
        while bases.get(name) not in (None, "OzmSubObject") and name not in seen:
            seen.add(name)
            name = bases[name]
        return name

    return {t: {m: stored(k) for m, k in members.items()} for t, members in member_types.items()}, stored


def verify_kinds(model, flat_kinds, dump_kinds, stored):
    """A flat type whose stored C++ type is not the engine member's kind reads and writes the wrong width."""
    problems = []
    for _, engine, _, fields in model:
        expected = flat_kinds.get(engine)
        members = dump_kinds.get(engine)
        if not expected or not members:
            continue
        for field, kind in zip(fields, expected):
            if field in members and stored(kind) != members[field]:
                problems.append("%s.%s: stored as %s, engine kind %s" % (engine, field, kind, members[field]))
    return problems


def load_model():
    with open(os.path.join(SOURCES, "EngineValue.h"), encoding="utf-8") as f:
        header = f.read()
    with open(os.path.join(SOURCES, "EngineValue.cpp"), encoding="utf-8") as f:
        source = f.read()
    model = read_model(header, source)
    return model, read_flat_kinds(source, model)


def read_dump(text):
    """{type name: [member name, ...]} from a registry dump."""
    types, current = {}, None
    for line in text.splitlines():
        match = re.match(r'^\d+ "([^"]*)" base=', line)
        if match:
            current = match.group(1)
            types[current] = []
            continue
        if line.startswith("["):
            current = None
            continue
        match = re.match(r'^  member \d+ .* name="([^"]*)" type=', line)
        if match and current is not None:
            types[current].append(match.group(1))
    return types


def verify(model, dump_types, not_registered=None, without_members=None, unbound_members=None,
           later_members=None):
    """The differences between the model and the registry, one text each (empty when they agree).

    Fields are bound by name, so the model's field order is the proxy structure's and may differ from the
    engine's; every model field must be an engine member, and every engine member a model field unless it is
    left out on purpose. The lists of exceptions must stay exact: an entry the engine has outgrown fails.
    """
    not_registered = NOT_REGISTERED if not_registered is None else not_registered
    without_members = WITHOUT_MEMBERS if without_members is None else without_members
    unbound_members = UNBOUND_MEMBERS if unbound_members is None else unbound_members
    later_members = LATER_MEMBERS if later_members is None else later_members
    problems = []
    for _, engine, _, fields in model:
        if engine not in dump_types:
            if engine not in not_registered:
                problems.append("%s: not registered by the engine" % engine)
            continue
        if engine in not_registered:
            problems.append("%s: registered now, take it off the not-registered list" % engine)
        members = dump_types[engine]
        if not members:
            if engine not in without_members:
                problems.append("%s: registered without members" % engine)
            continue
        if engine in without_members:
            problems.append("%s: has members now, take it off the without-members list" % engine)
        unbound = unbound_members.get(engine, set())
        later = later_members.get(engine, set())
        for field in fields:
            if field in later:
                if field in members:
                    problems.append("%s.%s: registered now, take it off the later list" % (engine, field))
            elif field not in members:
                problems.append("%s.%s: no such engine member" % (engine, field))
            if field in unbound:
                problems.append("%s.%s: bound, take it off the unbound list" % (engine, field))
        for member in members:
            if member not in fields and member not in unbound:
                problems.append("%s.%s: engine member missing from the model" % (engine, member))
        for member in sorted(unbound - set(members)):
            problems.append("%s.%s: listed as unbound but not an engine member" % (engine, member))
    names = {row[1] for row in model}
    for engine in sorted((set(not_registered) | set(without_members) | set(unbound_members)) - names):
        problems.append("%s: listed but not in the model" % engine)
    return problems


def self_test():
    header = (
        "#define OZM_ENGINE_VALUE_TYPES(X) \\\n"
        '  X(A, "TA", S::A) \\\n'
        '  X(Bx2, "Bx2", S::B2) \\\n'
        '  X(C, "TC", \\\n    S::C)\n'
    )
    source = (
        '#define OZM_SLOTS(VAR, ENGINE, ...) x\nOZM_SLOTS(s_A, "TA", "X", "Y")\n'
        '#define OZM_SLOTS_234(KIND) \\\n  OZM_SLOTS(s_##KIND##x2, #KIND "x2", "X", "Y")\nOZM_SLOTS_234(B)\n'
        'OZM_MEMBERWISE_TYPE(C, "TC", C, OZM_M(P), \n   OZM_M(Q))\n'
    )
    model = read_model(header, source)
    assert [(r[1], r[3]) for r in model] == [("TA", ["X", "Y"]), ("Bx2", ["X", "Y"]), ("TC", ["P", "Q"])], model
    dump = (
        "[types]\n"
        '1 "TA" base="OzmSubObject" category=""\n'
        '  member 0 id=0x10000 owner="TA" name="X" type="R32" flags=0x0\n'
        '  member 1 id=0x10001 owner="TA" name="Y" type="R32" flags=0x0\n'
        '2 "Bx2" base="OzmSubObject" category=""\n'
        '  member 0 id=0x20000 owner="Bx2" name="X" type="U8" flags=0x0\n'
        '  member 1 id=0x20001 owner="Bx2" name="Y" type="U8" flags=0x0\n'
        '3 "TC" base="OzmSubObject" category=""\n'
        '  member 0 id=0x30000 owner="TC" name="P" type="N32" flags=0x0\n'
        '  member 1 id=0x30001 owner="TC" name="Q" type="N32" flags=0x0\n'
    )
    good = read_dump(dump)
    assert verify(model, good, set(), set(), {}) == [], verify(model, good, set(), set(), {})

    def fails(types, not_registered=(), without=(), unbound=None):
        return verify(model, types, set(not_registered), set(without), unbound or {}) != []

    cases = [
        ("a field renamed", dict(good, TC=["P", "R"])),
        ("a member the model lacks", dict(good, TA=["X", "Y", "Z"])),
        ("a field the engine lacks", dict(good, TA=["X"])),
        ("a type missing", {k: v for k, v in good.items() if k != "TC"}),
        ("a type without members", dict(good, TC=[])),
    ]
    for what, types in cases:
        assert fails(types), what
    assert not fails(dict(good, TA=["Y", "X"])), "fields bind by name"
    assert fails(good, not_registered={"TC"}), "a stale not-registered entry"
    assert fails(good, without={"TA"}), "a stale without-members entry"
    assert fails(good, without={"Nowhere"}), "a listed type outside the model"
    assert fails(good, unbound={"TA": {"Z"}}), "an unbound entry the engine lacks"
    assert fails(good, unbound={"TA": {"X"}}), "an unbound entry the model binds"
    assert not fails(dict(good, TA=["X", "Y", "Z"]), unbound={"TA": {"Z"}})
    assert not fails({k: v for k, v in good.items() if k != "TC"}, not_registered={"TC"})
    assert not fails(dict(good, TC=[]), without={"TC"})
    kinds_source = (
        "#define OZM_MEMBERS2(S, C) x\nOZM_MEMBERS234(B, uint8_t)\n"
        "constexpr float A::*const c_amA[] = {&A::X, &A::Y};\n"
    )
    flat = read_flat_kinds(kinds_source, [("A", "TA", "S::A", ["X", "Y"]), ("Bx2", "Bx2", "S::BVector2", ["X", "Y"])])
    assert flat == {"TA": ["R32", "R32"], "Bx2": ["U8", "U8"]}, flat
    dump_kinds, stored = read_dump_kinds(
        dump.replace('type="R32"', 'type="R32Wheel"') + '9 "R32Wheel" base="R32" x\n10 "U8" base="N8" x\n'
    )
    assert dump_kinds["TA"] == {"X": "R32", "Y": "R32"} and stored("U8") == "N8", dump_kinds
    assert verify_kinds(model, flat, dump_kinds, stored) == []
    assert verify_kinds(model, flat, *read_dump_kinds(dump.replace('"Y" type="U8"', '"Y" type="N16"'))) != []
    assert verify_kinds(model, flat, *read_dump_kinds(dump.replace('"X" type="R32"', '"X" type="R64"'))) != []
    try:
        read_flat_kinds(kinds_source, [("A", "TA", "S::A", ["X", "Y", "Z"])])
        raise AssertionError("stored members and fields differ in count")
    except ModelError:
        pass
    for broken, text in [
        ("a type row without members", header.replace('X(C, "TC"', 'X(C, "TD"')),
        ("a type row twice", header.replace('X(Bx2, "Bx2"', 'X(Bx2, "TA"')),
    ]:
        try:
            read_model(text, source)
        except ModelError:
            continue
        raise AssertionError(broken)
    try:
        read_model(header, source + 'OZM_SLOTS(s_E, "TE", "X")\n')
        raise AssertionError("a member row without a type row")
    except ModelError:
        pass
    print("self-test passed")
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--list", action="store_true")
    group.add_argument("--verify", metavar="DUMP")
    group.add_argument("--self-test", action="store_true")
    args = parser.parse_args(argv)
    if args.self_test:
        return self_test()
    try:
        model, flat_kinds = load_model()
    except ModelError as e:
        print("model: " + str(e), file=sys.stderr)
        return 1
    if args.list:
        for name, engine, struct, fields in model:
            print("%s %s %s: %s" % (name, engine, struct, " ".join(fields)))
        return 0
    with open(args.verify, encoding="utf-8") as f:
        dump = f.read()
    problems = verify(model, read_dump(dump)) + verify_kinds(model, flat_kinds, *read_dump_kinds(dump))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(
        "%d value types, %d fields (%d with their stored kind) agree with %s"
        % (len(model), sum(len(r[3]) for r in model), sum(len(k) for k in flat_kinds.values()), args.verify)
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
