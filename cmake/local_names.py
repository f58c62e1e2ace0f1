#!/usr/bin/env python3
"""Refuses two file-local functions, types or variables of one name in one target.

A target's sources are compiled a few at a time as one unit (av_batched in
Modules.cmake).  Functions a source keeps to itself (in an anonymous
namespace, or declared static at namespace scope) then share the unit with
its neighbours': two functions of one name in two sources become overloads
of each other, and a call in one source may bind to the other source's
function without a word.  Two types a source defines at namespace scope, or
two file-local variables (anonymous namespace, static, const or constexpr),
of one name fail to compile in one unit, but only where the batches put the
two sources together: a source added to a target, or a larger batch, breaks
the build far from the cause.  Which sources share a unit depends on where
the batches break, so this check looks at every pair of a target's sources.

    local_names.py --manifest FILE [--stamp FILE] [--root DIR]

The manifest holds a line for each target: its name, a tab, and its sources
(absolute paths) separated by ';'; then, optionally, a tab and those of them
kept out of the batches (compiled alone), which may share a type's or a
variable's name with another source (never a function's: the check of
functions stays with every pair).  Prints every clash (target, kind, name,
sources) and exits 1; on success writes the stamp file.  Only .cpp and .cc
sources are looked at.
"""

import argparse
import os
import re
import sys

TOKEN = re.compile(
    r"""
      (?P<ident>[A-Za-z_]\w*)
    | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
    | (?P<punct>::|->|\.\.\.|<<=|>>=|<<|>>|<=|>=|==|!=|&&|\|\||[{}()\[\];,<>=:*&~!+\-/%^|?.#@$\\])
    """,
    re.VERBOSE,
)

IDENT = re.compile(r"[A-Za-z_]\w*$")

KEYWORDS = {
    "static", "inline", "constexpr", "consteval", "constinit", "const", "volatile", "extern",
    "thread_local", "mutable", "virtual", "explicit", "friend", "typename", "unsigned", "signed",
    "long", "short", "int", "char", "bool", "float", "double", "void", "auto", "noexcept",
    "decltype", "sizeof", "alignas", "alignof", "requires", "return", "operator", "template",
    "struct", "class", "union", "enum", "namespace", "using", "typedef", "static_assert",
}


BLANKED = re.compile(
    r"""
      (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
    | //[^\n]*
    | /\*.*?\*/
    | (?P<number>\b\d(?:[\w.']|[eEpP][+-])*)
    | (?<![\w])(?:u8|[uUL])?R"(?P<delim>[^()\\ ]{0,16})\((?:.|\n)*?\)(?P=delim)"
    | (?<![\w])(?:u8|[uUL])?"(?:\\.|[^"\\\n])*"
    | (?<![\w])(?:u8|[uUL])?'(?:\\.|[^'\\\n])*'
    """,
    re.VERBOSE | re.MULTILINE | re.DOTALL,
)


def strip_text(src):
    """The source with comments, literals and preprocessor lines blanked."""
    return BLANKED.sub(lambda m: " 0 " if m.group("number") else " ", src)


def tokens(text):
    return [m.group(0) for m in TOKEN.finditer(text) if m.group(0) != '""']


def skip_balanced(toks, i):
    """toks[i] opens a bracket; the index after the matching close."""
    pairs = {"{": "}", "(": ")", "[": "]"}
    stack = []
    while i < len(toks):
        t = toks[i]
        if t in pairs:
            stack.append(pairs[t])
        elif stack and t == stack[-1]:
            stack.pop()
            if not stack:
                return i + 1
        i += 1
    return i


def skip_angles(toks, i):
    """toks[i] is '<' of a template head; the index after its '>'."""
    depth = 0
    while i < len(toks):
        t = toks[i]
        if t in "([{":
            i = skip_balanced(toks, i)
            continue
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif t == ">>":
            depth -= 2
        i += 1
        if depth <= 0:
            return i
    return i


def template_depth(t, prev, depth):
    """The template arguments' depth after the token t (prev the name before
    it), or None where t opens or closes none."""
    if t == "<" and prev is not None and prev not in KEYWORDS:
        return depth + 1
    if t == ">" and depth > 0:
        return depth - 1
    if t == ">>" and depth > 0:
        return max(0, depth - 2)
    return None


def declaration_head(stmt):
    """The statement's tokens past its template <...> heads and attributes."""
    s = list(stmt)
    while s:
        if s[0] == "template" and len(s) > 1 and s[1] == "<":
            s = s[skip_angles(s, 1):]
        elif s[0] == "[" and len(s) > 1 and s[1] == "[":
            s = s[skip_balanced(s, 0):]
        else:
            break
    return s


def function_name(stmt):
    """The function a namespace-scope declaration declares, or None."""
    s = declaration_head(stmt)
    if not s or s[0] in ("using", "typedef", "static_assert", "namespace", "friend"):
        return None
    # The identifier before the first '(' outside template arguments, unless
    # a '=', '{', '[', ',' or ';' comes first (a variable) or a type is
    # declared.
    depth = 0
    prev = None
    prev_index = -1
    for k, t in enumerate(s):
        if t in ("struct", "class", "union", "enum") and depth == 0:
            return None
        moved = template_depth(t, prev, depth)
        if moved is not None:
            depth = moved
        elif depth == 0 and t in ("=", "{", "[", ",", ";"):
            return None
        elif depth == 0 and t == "(":
            if prev_index < 0 or not IDENT.match(prev) or prev in KEYWORDS:
                return None
            if prev_index > 0 and s[prev_index - 1] in ("::", "operator", "~"):
                return None  # a member or a qualified name, an operator
            if re.match(r"[A-Z][A-Z0-9_]*$", prev):
                return None  # a macro (TEST_F(...) and the like)
            return prev
        if depth == 0 or IDENT.match(t):
            prev, prev_index = t, k
    return None


def type_name(stmt):
    """The type a namespace-scope definition ("struct X {", "enum class X : int {")
    defines, or None (a member, a qualified name or a template's
    specialisation is another source's type; an alias may be declared twice
    alike)."""
    s = declaration_head(stmt)
    if not s or s[0] not in ("struct", "class", "union", "enum"):
        return None
    k = 1
    if s[0] == "enum" and k < len(s) and s[k] in ("class", "struct"):
        k += 1
    while k < len(s) and (s[k] == "alignas" or s[k] == "["):
        k = skip_balanced(s, k + 1 if s[k] == "alignas" else k)
    if k >= len(s) or not IDENT.match(s[k]) or s[k] in KEYWORDS:
        return None
    after = s[k + 1] if k + 1 < len(s) else None
    if after in ("{", ":", "final"):
        return s[k]
    return None


def variable_names(stmt):
    """The variables a namespace-scope definition defines ("constexpr double
    kTol = 1e-6;", "const Foo kFoo{1};", "static int a = 1, b = 2;",
    "static std::atomic<int> calls;"): [] for anything else."""
    s = list(stmt)
    if not s or s[0] in ("using", "typedef", "static_assert", "namespace", "friend", "template",
                         "extern", "__type"):
        return []
    depth = 0
    prev = None
    prev_index = -1
    first = None
    for k, t in enumerate(s):
        if t in ("struct", "class", "union", "enum", "operator") and depth == 0:
            return []
        moved = template_depth(t, prev, depth)
        if moved is not None:
            depth = moved
        elif depth == 0 and t in ("(", ","):
            return []
        elif depth == 0 and t in ("=", "{", "["):
            first = k
            break
        if depth == 0 or IDENT.match(t):
            prev, prev_index = t, k
    if first is None:
        # Declared without an initialiser: "static std::atomic<int> calls;"
        first = len(s)
        if depth != 0 or prev_index != len(s) - 1:
            return []
    if prev_index <= 0 or not IDENT.match(prev) or prev in KEYWORDS:
        return []
    if s[prev_index - 1] in ("::", "~"):
        return []  # a class's static member
    names = [prev]
    # The declarators after the first: ", [*&]name" then "=", "{", "[", ","
    # or the end, at the top level of the initialisers.
    k = first
    while k < len(s):
        t = s[k]
        if t in ("(", "[", "{"):
            k = skip_balanced(s, k)
            continue
        if t == ",":
            j = k + 1
            while j < len(s) and s[j] in ("*", "&"):
                j += 1
            if j < len(s) and IDENT.match(s[j]) and s[j] not in KEYWORDS and \
                    (j + 1 == len(s) or s[j + 1] in ("=", "{", "[", ",")):
                names.append(s[j])
        k += 1
    return names


def local_names(text):
    """{(kind, qualified name)} of a source's file-local definitions: kind is
    "function", "type" or "variable"."""
    toks = tokens(strip_text(text))
    names = set()
    # The braces around at namespace level: each the namespaces it opens (a
    # name, None for an anonymous one; none for extern "C").
    groups = []
    stmt = []
    i = 0
    n = len(toks)

    def file_local(stmt, const_too=False):
        if any(s is None for g in groups for s in g):
            return True
        depth = 0
        for t in stmt:
            if t in "([{<":
                depth += 1
            elif t in ")]}>":
                depth -= 1
            elif depth == 0 and (t == "static" or (const_too and t in ("const", "constexpr"))):
                return True
            elif depth == 0 and t in ("=", "{"):
                break
        return False

    def record(stmt, kinds=("function", "type", "variable")):
        if not stmt:
            return
        path = "::".join(s for g in groups for s in g if s)
        qualified = lambda name: (path + "::" if path else "") + name
        name = function_name(stmt) if "function" in kinds else None
        if name and file_local(stmt):
            names.add(("function", qualified(name)))
        name = type_name(stmt) if "type" in kinds else None
        if name:
            names.add(("type", qualified(name)))
        if "variable" in kinds and file_local(stmt, const_too=True):
            for name in variable_names(stmt):
                names.add(("variable", qualified(name)))

    while i < n:
        t = toks[i]
        if not stmt and t == "namespace":
            j = i + 1
            parts = []
            while j < n and (re.match(r"[A-Za-z_]\w*$", toks[j]) or toks[j] == "::"):
                if toks[j] != "::" and toks[j] != "inline":
                    parts.append(toks[j])
                j += 1
            if j < n and toks[j] == "{":
                groups.append(parts or [None])
                i = j + 1
                continue
            # an alias: namespace a = b;
            while i < n and toks[i] != ";":
                i += 1
            i += 1
            continue
        if not stmt and t == "extern" and i + 2 < n and toks[i + 2] == "{":
            groups.append([])
            i += 3
            continue
        if not stmt and t == "}":
            if groups:
                groups.pop()
            i += 1
            continue
        if not stmt and t == ";":
            i += 1
            continue
        if t == ";":
            record(stmt)
            stmt = []
            i += 1
            continue
        if t in ("(", "["):
            j = skip_balanced(toks, i)
            stmt.extend(toks[i:j])
            i = j
            continue
        if t == "{":
            head = [x for x in stmt]
            is_type = False
            for x in head:
                if x in ("(", "="):
                    break
                if x in ("struct", "class", "union", "enum"):
                    is_type = True
            j = skip_balanced(toks, i)
            if "=" in head or (not is_type and ")" not in head):
                # an initialiser: the declaration goes on to its ';'
                stmt.extend(["{", "}"])
                i = j
                continue
            record(stmt + ["{"], ("function", "type"))
            if is_type:
                # struct X {...} x; : the rest up to ';' declares variables
                stmt = ["__type"]
                i = j
                continue
            stmt = []
            i = j
            continue
        stmt.append(t)
        i += 1
    return names


def read_manifest(path):
    """[(target, [source...], {source kept alone})] from the manifest."""
    targets = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, _, rest = line.partition("\t")
            sources, _, alone = rest.partition("\t")
            targets.append((target, [x for x in sources.split(";") if x],
                            {x for x in alone.split(";") if x}))
    return targets


def clashes(targets, root):
    """[(target, (kind, name), [source...])] of every name two sources define."""
    found = []
    names_of = {}
    for target, sources, alone in targets:
        owners = {}
        for source in sources:
            if not source.endswith((".cpp", ".cc")):
                continue
            if source not in names_of:
                with open(source, encoding="utf-8", errors="replace") as f:
                    names_of[source] = local_names(f.read())
            for name in names_of[source]:
                if source in alone and name[0] != "function":
                    continue
                owners.setdefault(name, []).append(os.path.relpath(source, root))
        for name in sorted(owners):
            if len(owners[name]) > 1:
                found.append((target, name, owners[name]))
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--stamp")
    ap.add_argument("--root", default=".")
    args = ap.parse_args()
    found = clashes(read_manifest(args.manifest), args.root)
    why = {"function": "where a batched build may bind a call to the other one",
           "type": "which a batched build refuses where the two share a unit",
           "variable": "which a batched build refuses where the two share a unit"}
    for target, (kind, name), sources in found:
        print(f"{target}: the file-local {kind} {name} is defined in more than one source, "
              f"{why[kind]}: {', '.join(sources)} (give each its own name)", file=sys.stderr)
    if found:
        return 1
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("")
    return 0


if __name__ == "__main__":
    sys.exit(main())
