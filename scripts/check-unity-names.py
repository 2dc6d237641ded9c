#!/usr/bin/env python3
"""Fails when sources that share a unity batch give one name two meanings,
and names both places.

Usage: scripts/check-unity-names.py [--whole-targets] <configured build folder>

A unity batch (cmake/OvUnityBuild.cmake) includes several sources of a target
into one translation unit, in the order of its `#include` lines, so the
names that each source meant for itself alone meet there. The batches are
read from the build folder (`<target>-unity/unity*.cxx`); the sources that a
target compiles on its own are in none. In one batch, the check fails on
- a file-local name defined in two sources of one namespace, overloads too
  (two definitions stop the compile; two functions of different parameters
  silently become overloads of each other);
- a file-local variable or type of a source that a function of a later
  source declares again (-Wshadow, an error here);
- a file-local name of a source that a later source uses without declaring
  it, meaning a header's (the file-local one hides it or joins its
  overloads);
- file-local names of one spelling in two namespaces, where the later
  source finds both through `using namespace`;
- a file-local name that a project header declares in the same namespace
  (whichever later source includes the header finds both, even in the
  header's own declarations).
With --whole-targets it lists, without failing, the names that would meet if
all sources of a target shared one batch.

A file-local name is one declared at the top level of an anonymous namespace
(a function, variable, class, enumeration or one of its enumerators, or an
alias) or, outside one, a `static` function or variable, or a variable that
is const without `extern` or `inline`. Two aliases of one name for the same
type may meet, and operators and printers are left to their overloads.

The reading is lexical and takes a few seconds over the whole tree:
comments, strings and preprocessor lines are blanked out, every namespace is
read statement by statement, and the bodies of functions and classes only
for the names they declare and use.
"""

import concurrent.futures
import glob
import os
import re
import subprocess
import sys
from collections import defaultdict

# What the reading blanks out: comments, string and character literals and
# preprocessor lines with their continuations. Every branch starts with a
# fixed character, which lets the expression skip plain code quickly; what
# it cannot tell alone (a digit separator, a `#` inside a line) `blank`
# tells.
LITERAL = re.compile(
    r"""
    //[^\n]*
  | /\*.*?\*/
  | R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)"
  | "(?:\\.|[^"\\\n])*"
  | '(?:\\[^\n]{1,10}?|[^'\\\n]{1,4}?)'
  | \#(?:[^\n\\]|\\.)*
    """,
    re.VERBOSE | re.DOTALL,
)

TOKEN = re.compile(r"\w+|::|->|\.\.\.|[^\s\w]")


def blank(match):
    """The replacement of a literal: strings become one empty string, the
    rest keeps only its line breaks."""
    text = match.group(0)
    start = match.start()
    before = match.string[start - 1] if start > 0 else "\n"
    first = text[0]
    if first == "'" and before.isdigit():
        # The digit separators of 1'000'000.
        return text
    if first == "R" and (before.isalnum() or before == "_") and before not in "u8LU":
        # A name ending in R before a string: only the string is a literal.
        return "R" + LITERAL.sub(blank, text[1:])
    if first == "#":
        line_start = match.string.rfind("\n", 0, start) + 1
        if match.string[line_start:start].strip():
            return text
        return "\n" * text.count("\n")
    if first in "\"'R":
        return '""' + "\n" * text.count("\n")
    return "\n" * text.count("\n")


KEYWORDS = set(
    """alignas alignof and asm auto bool break case catch char char8_t char16_t
    char32_t class co_await co_return co_yield concept const consteval constexpr
    constinit const_cast continue decltype default delete do double dynamic_cast
    else enum explicit export extern false float for friend goto if inline int
    long mutable namespace new noexcept not nullptr operator or private
    protected public register reinterpret_cast requires return short signed
    sizeof static static_assert static_cast struct switch template this
    thread_local throw true try typedef typeid typename union unsigned using
    virtual void volatile wchar_t while final override""".split()
)

# Functions that a library finds by argument-dependent lookup, overloaded by
# design for each type (GoogleTest's printer); like operators, they are left
# to their overloads.
OVERLOADED_BY_DESIGN = {"PrintTo"}

# Words before a parenthesis that belong to the type, not to the declared name.
PAREN_SPECIFIERS = {"decltype", "alignas", "alignof", "sizeof", "noexcept", "__attribute__",
                    "__declspec", "requires", "explicit"}

CLASS_KEYS = {"class", "struct", "union", "enum"}

MACRO = re.compile(r"^[A-Z][A-Z0-9_]*$")

# Stands for a class's head and body, followed by the declarators that
# declare objects of it.
CLASS_PLACEHOLDER = "{class}"


# A token is a tuple (text, line): millions are made, and a tuple is made
# several times faster than an object.
TEXT = 0
LINE = 1


def tokens_of(text):
    """The tokens of a C++ source with their lines (literals blanked out keep
    their line breaks, so lines still count)."""
    texts = []
    lines = []
    for number, line in enumerate(LITERAL.sub(blank, text).split("\n"), 1):
        found = TOKEN.findall(line)
        texts.extend(found)
        lines.extend([number] * len(found))
    return list(zip(texts, lines))


class Definition:
    __slots__ = ("name", "kind", "line", "aliased")

    def __init__(self, name, kind, line, aliased=None):
        self.name = name
        self.kind = kind
        self.line = line
        self.aliased = aliased


def skip_group(tokens, i, opening, closing):
    """Index after the group that opens at tokens[i]."""
    depth = 0
    while i < len(tokens):
        text = tokens[i][TEXT]
        if text == opening:
            depth += 1
        elif text == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def strip_prefixes(statement):
    """The statement without attributes, template heads and leading macro
    calls (such as a registration macro without its semicolon)."""
    out = []
    i = 0
    while i < len(statement):
        text = statement[i][TEXT]
        following = statement[i + 1][TEXT] if i + 1 < len(statement) else ""
        if text == "[" and following == "[":
            i = skip_group(statement, i, "[", "]")
        elif text == "template" and following == "<":
            i = skip_angles(statement, i + 1)
        elif text in ("__attribute__", "alignas", "__declspec") and following == "(":
            i = skip_group(statement, i + 1, "(", ")")
        elif not out and MACRO.match(text) and following == "(":
            i = skip_group(statement, i + 1, "(", ")")
        else:
            out.append(statement[i])
            i += 1
    return out


def skip_angles(tokens, i):
    """Index after the template argument list that opens at tokens[i]."""
    depth = 0
    while i < len(tokens):
        text = tokens[i][TEXT]
        if text in ("(", "["):
            i = skip_group(tokens, i, text, ")" if text == "(" else "]")
            continue
        if text == "<":
            depth += 1
        elif text == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def split_declarators(tokens):
    """The declaration split at its top-level commas (outside parentheses,
    brackets, braces and template arguments)."""
    parts = [[]]
    depth = 0
    angle = 0
    for token in tokens:
        text = token[TEXT]
        if text in "([{":
            depth += 1
        elif text in ")]}":
            depth -= 1
        elif text == "<" and depth == 0:
            angle += 1
        elif text == ">" and depth == 0 and angle > 0:
            angle -= 1
        elif text == "=" and depth == 0:
            angle = 0
        if text == "," and depth == 0 and angle == 0:
            parts.append([])
        else:
            parts[-1].append(token)
    return parts


NAMES = {}


def is_name(token):
    """Whether the token is an identifier, not a keyword: a name something
    may be declared as."""
    text = token[TEXT]
    known = NAMES.get(text)
    if known is None:
        known = NAMES[text] = text.isidentifier() and text not in KEYWORDS
    return known


def declared_name(declarator):
    """(name token, is a function) of one declarator, or (None, False) for a
    qualified, operator or unreadable one."""
    previous = None
    i = 0
    while i < len(declarator):
        token = declarator[i]
        text = token[TEXT]
        if text == "operator":
            return None, False
        if text == "(":
            if previous is not None and previous[TEXT] in PAREN_SPECIFIERS:
                i = skip_group(declarator, i, "(", ")")
                previous = None
                continue
            if previous is not None and previous[TEXT] in OVERLOADED_BY_DESIGN:
                return None, True
            if previous is not None and is_name(previous):
                before = declarator[i - 2][TEXT] if i >= 2 else ""
                return (None, True) if before == "::" else (previous, True)
            return None, False
        if text == "<" and previous is not None and is_name(previous):
            i = skip_angles(declarator, i)
            previous = (">", token[LINE])
            continue
        if text in ("=", "{", "[", ":"):
            break
        previous = token
        i += 1
    if previous is None or not is_name(previous):
        return None, False
    index = declarator.index(previous) if previous in declarator else -1
    if index >= 1 and declarator[index - 1][TEXT] == "::":
        return None, False
    return previous, False


def object_is_const(specifiers):
    """Whether the declared object itself is const, given the tokens before its
    name: `const char* p` is not, `const char* const p` and `const int n` are."""
    texts = [token[TEXT] for token in specifiers]
    if "constexpr" in texts:
        return True
    pointer = max((i for i, text in enumerate(texts) if text in ("*", "&", "&&")), default=-1)
    return "const" in texts[pointer + 1:] or (pointer == -1 and "const" in texts)


class SourceReader:
    """Reads one source: its file-local definitions, the names its functions
    declare and use (each by namespace), every name it declares, and its
    `using namespace` directives."""

    def __init__(self, text):
        self.tokens = tokens_of(text)
        self.definitions = defaultdict(list)  # namespace -> [Definition]
        self.locals = defaultdict(list)  # namespace -> [Definition]
        self.uses = defaultdict(dict)  # namespace -> {name: Definition of its first use}
        self.declared = set()  # every name declared at namespace scope, and the members
        self.declared_in = defaultdict(dict)  # namespace -> {name declared at its top level: line}
        self.directives = []  # (namespace, namespace it nominates) of each `using namespace`

    def read(self):
        self.scope(0, (), False)
        return self

    def add_locals(self, namespace, tokens, outermost=True):
        """Records the names that `tokens` (a function, or a class body when not
        `outermost`) declare inside functions: parameters, variables, types."""
        for token in local_declarations(tokens, outermost):
            line = token[LINE]
            self.locals[namespace].append(Definition(token[TEXT], "local", line))
        if not outermost:
            # Members, read as declarations: a member function that uses
            # another member means its own class.
            self.declared.update(token[TEXT] for token in local_declarations(tokens, True))
        self.add_uses(namespace, tokens)

    def add_uses(self, namespace, tokens):
        for j in range(1, len(tokens) - 1):
            if tokens[j - 1][TEXT] in ("typename", "class") and tokens[j + 1][TEXT] in (">", ",", "=", "..."):
                # A template parameter.
                self.declared.add(tokens[j][TEXT])
        uses = self.uses[namespace]
        for token in unqualified_uses(tokens):
            if token[TEXT] not in uses:
                uses[token[TEXT]] = Definition(token[TEXT], "use", token[LINE])

    def declare(self, namespace, name_token):
        """Records a name declared at the top level of `namespace`."""
        self.declared.add(name_token[TEXT])
        self.declared_in[namespace].setdefault(name_token[TEXT], name_token[LINE])

    def add(self, namespace, name_token, kind, aliased=None):
        line = name_token[LINE]
        self.definitions[namespace].append(Definition(name_token[TEXT], kind, line, aliased))

    def scope(self, i, namespace, anonymous):
        """Reads a namespace's body from tokens[i]; returns the index after its
        closing brace."""
        tokens = self.tokens
        statement = []
        paren_depth = 0
        while i < len(tokens):
            text = tokens[i][TEXT]
            if text in ("(", "["):
                paren_depth += 1
            elif text in (")", "]"):
                paren_depth = max(paren_depth - 1, 0)
            if text == "}" and paren_depth == 0:
                return i + 1
            if text == ";" and paren_depth == 0:
                self.declaration(statement, namespace, anonymous, has_body=False)
                statement = []
                i += 1
                continue
            if text != "{":
                statement.append(tokens[i])
                i += 1
                continue
            if paren_depth > 0:
                # A lambda in an argument: part of the statement.
                end = skip_group(tokens, i, "{", "}")
                self.add_locals(namespace, tokens[i:end])
                statement.extend((tokens[i], tokens[end - 1]))
                i = end
                continue
            i, statement = self.brace(i, statement, namespace, anonymous)
        return i

    def brace(self, i, statement, namespace, anonymous):
        """Handles the `{` at tokens[i] that ends or interrupts `statement`;
        returns the index to go on from and the statement still open."""
        tokens = self.tokens
        head = strip_prefixes(statement)
        texts = [token[TEXT] for token in head]
        if texts[:1] == ["inline"]:
            texts, head = texts[1:], head[1:]
        if texts[:1] == ["namespace"]:
            names = [t for t in texts[1:] if t not in ("::", "inline")]
            return self.scope(i + 1, namespace + tuple(names), anonymous or not names), []
        if texts[:2] == ["extern", '""']:
            return self.scope(i + 1, namespace, anonymous), []
        end = skip_group(tokens, i, "{", "}")
        if statement and not head:
            # The body of a function that a macro declares, such as a test.
            self.add_locals(namespace, tokens[i:end])
            return end, []
        top = top_level(head)
        if "=" in top:
            # The braces of an initializer, perhaps a lambda's body.
            self.add_locals(namespace, tokens[i:end])
            return end, statement + [tokens[i], tokens[end - 1]]
        key = next((j for j, token in enumerate(head) if token[TEXT] in CLASS_KEYS), None)
        if key is not None and "(" not in texts[:key]:
            self.class_definition(head, key, tokens[i + 1:end - 1], namespace, anonymous)
            self.add_locals(namespace, tokens[i + 1:end - 1], outermost=False)
            # Declarators may follow the body: `struct {...} table[] = {...};`.
            return end, statement[: len(statement) - len(head) + key] + [(CLASS_PLACEHOLDER, head[key][LINE])]
        if "(" in top:
            parameters_end = closing_of_first_paren(head)
            if is_constructor_initializer(head, parameters_end) and not ends_initializer_list(head):
                return end, statement + [tokens[i], tokens[end - 1]]
            self.declaration(statement, namespace, anonymous, has_body=True)
            self.add_locals(namespace, statement + tokens[i:end])
            return end, []
        # A variable initialised by braces.
        return end, statement + [tokens[i], tokens[end - 1]]

    def class_definition(self, head, key, body, namespace, anonymous):
        j = key + 1
        is_enum = head[key][TEXT] == "enum"
        scoped = False
        if is_enum and j < len(head) and head[j][TEXT] in ("class", "struct"):
            scoped = True
            j += 1
        while j < len(head) and head[j][TEXT] == "[":
            j = skip_group(head, j, "[", "]")
        if j < len(head) and is_name(head[j]) and not (j + 1 < len(head) and head[j + 1][TEXT] == "::"):
            self.declare(namespace, head[j])
            if anonymous:
                self.add(namespace, head[j], "enumeration" if is_enum else head[key][TEXT])
        if is_enum and not scoped:
            for enumerator in enumerators(body):
                self.declare(namespace, enumerator)
                if anonymous:
                    self.add(namespace, enumerator, "enumerator")

    def declaration(self, statement, namespace, anonymous, has_body):
        if not has_body:
            self.add_uses(namespace, statement)
        head = strip_prefixes(statement)
        if not head:
            return
        texts = [token[TEXT] for token in head]
        if texts[:2] == ["using", "namespace"]:
            self.directives.append((namespace, tuple(t for t in texts[2:] if t != "::")))
            return
        if texts[0] in ("using",):
            if len(texts) > 1:
                # `using ns::name;` declares the name here, as an alias does.
                self.declare(namespace, head[1] if "=" in texts else head[-1])
            if len(texts) > 2 and texts[2] == "=" and anonymous and is_name(head[1]):
                self.add(namespace, head[1], "alias", unqualified(texts[3:]))
            return
        if texts[0] == "typedef":
            last = next((t for t in reversed(head) if is_name(t)), None)
            if last is not None:
                self.declare(namespace, last)
                if anonymous:
                    self.add(namespace, last, "alias", unqualified(texts[1:-1]))
            return
        if texts[0] == "namespace" and len(texts) > 2 and texts[2] == "=":
            self.declare(namespace, head[1])
            return
        if texts[0] in ("static_assert", "friend", "namespace", "extern", "template", "export", "asm"):
            return
        if any(key in texts for key in ("class", "struct", "union", "enum")) and CLASS_PLACEHOLDER not in texts:
            # A declaration of a class without its body.
            if not any(t == "(" for t in texts):
                return
        is_static = "static" in texts
        is_inline = "inline" in texts
        for position, declarator in enumerate(split_declarators(head)):
            name, is_function = declared_name(declarator if position == 0 else head[: first_name_index(head)] + declarator)
            if name is None:
                continue
            self.declare(namespace, name)
            if anonymous or is_static:
                self.add(namespace, name, "function" if is_function else "variable")
            elif not is_function and not is_inline:
                specifiers = declarator[: declarator.index(name)] if name in declarator else head
                if position > 0:
                    specifiers = head[: first_name_index(head)] + specifiers
                if object_is_const(specifiers):
                    self.add(namespace, name, "constant")


# Words after which a name is declared rather than used.
TYPE_WORDS = {"auto", "bool", "char", "char8_t", "char16_t", "char32_t", "double", "float", "int",
              "long", "short", "signed", "unsigned", "wchar_t", "const", "volatile"}
# Tokens that may follow a declared name.
DECLARATOR_ENDS = {"=", "(", "{", ";", ",", ")", "[", ":"}
# Tokens before which a declaration starts.
STATEMENT_STARTS = {"(", ",", ";", "{", "}", "const", "constexpr", "static", "auto", "<", ":"}


def local_declarations(tokens, outermost):
    """The name tokens that `tokens` declare as parameters, variables or types
    of a function, read lexically: `Type name` followed by what may follow a
    declarator, `Type& name` and `Type* name` at the start of a declaration,
    `auto [a, b]`, and `struct Name {`. Inside a class body (not
    `outermost`) only what stands inside its braces counts, since members do
    not shadow."""
    found = []
    depth = 0
    count = len(tokens)
    for j in range(count):
        text = tokens[j][TEXT]
        if text == "{":
            depth += 1
            continue
        if text == "}":
            depth -= 1
            continue
        if not outermost and depth == 0:
            continue
        if text == "[" and j >= 1 and tokens[j - 1][TEXT] in ("auto", "&", "&&"):
            k = j + 1
            while k < count and tokens[k][TEXT] != "]":
                if is_name(tokens[k]):
                    found.append(tokens[k])
                k += 1
            continue
        if not is_name(tokens[j]) or j == 0 or j + 1 >= count:
            continue
        previous = tokens[j - 1][TEXT]
        following = tokens[j + 1][TEXT]
        if previous in CLASS_KEYS:
            if following in ("{", ":", "final"):
                found.append(tokens[j])
            continue
        if following not in DECLARATOR_ENDS:
            continue
        if previous in TYPE_WORDS or is_name(tokens[j - 1]):
            if j >= 2 and tokens[j - 2][TEXT] in (".", "->"):
                continue
            found.append(tokens[j])
        elif previous == ">" and following in ("=", "{", ";", "(", ")", ",", "["):
            found.append(tokens[j])
        elif previous == "," and following in (";", "="):
            # A later declarator: `bool a, b;`.
            found.append(tokens[j])
        elif previous in ("*", "&", "&&") and j >= 2:
            k = j - 2
            if tokens[k][TEXT] in ("const", ">") or tokens[k][TEXT] in TYPE_WORDS:
                found.append(tokens[j])
                continue
            while k >= 1 and tokens[k][TEXT].isidentifier() and tokens[k - 1][TEXT] == "::":
                k -= 2
            if tokens[k][TEXT].isidentifier() and k >= 1 and tokens[k - 1][TEXT] in STATEMENT_STARTS:
                found.append(tokens[j])
    return found


def unqualified(texts):
    """The aliased type without the qualifiers before its last name: two
    sources may name one type from different places (`Geometry::Direction`
    and `geometry::Direction`), and an alias may be declared again for the
    same type."""
    start = 0
    angle = 0
    for j, text in enumerate(texts):
        if text == "<":
            angle += 1
        elif text == ">":
            angle -= 1
        elif text == "::" and angle == 0:
            start = j + 1
    return " ".join(texts[start:])


def unqualified_uses(tokens):
    """The names used without a qualifier: not `a.name`, `a->name` or
    `a::name`, and not the designators of `{ .name = 1 }`."""
    found = []
    last = len(tokens) - 1
    for j, token in enumerate(tokens):
        if not is_name(token):
            continue
        if j > 0 and tokens[j - 1][TEXT] in (".", "->", "::"):
            continue
        if j < last and tokens[j + 1][TEXT] == "::":
            # A class or namespace that qualifies another name.
            continue
        found.append(token)
    return found


def top_level(tokens):
    """The texts of the tokens outside parentheses, brackets and braces; the
    symbol of an operator (`operator=`, `operator()`) is left out."""
    out = []
    depth = 0
    j = 0
    while j < len(tokens):
        text = tokens[j][TEXT]
        j += 1
        if text == "operator" and depth == 0:
            out.append(text)
            if j + 1 < len(tokens) and tokens[j][TEXT] == "(" and tokens[j + 1][TEXT] == ")":
                j += 2
            while j < len(tokens) and tokens[j][TEXT] != "(":
                j += 1
        elif text in ("(", "[", "{"):
            if depth == 0:
                out.append(text)
            depth += 1
        elif text in (")", "]", "}"):
            depth -= 1
        elif depth == 0:
            out.append(text)
    return out


def closing_of_first_paren(tokens):
    for j, token in enumerate(tokens):
        if token[TEXT] == "(":
            return skip_group(tokens, j, "(", ")")
    return len(tokens)


def is_constructor_initializer(head, parameters_end):
    return any(token[TEXT] == ":" for token in head[parameters_end:])


def ends_initializer_list(head):
    """Whether the brace after `head` opens the body rather than a member's
    initializer: after `a(1), b{2}` the next brace is the body."""
    last = head[-1][TEXT]
    return last in (")", "}")


def first_name_index(head):
    """The tokens before the first declarator's name are the specifiers that
    later declarators share; returns their count."""
    name, _ = declared_name(head)
    if name is None or name not in head:
        return 0
    return head.index(name)


def enumerators(body):
    """The enumerator names of an enumeration's body."""
    names = []
    expect = True
    depth = 0
    for token in body:
        text = token[TEXT]
        if text in ("(", "[", "{"):
            depth += 1
        elif text in (")", "]", "}"):
            depth -= 1
        elif depth == 0 and text == ",":
            expect = True
        elif depth == 0 and expect and is_name(token):
            names.append(token)
            expect = False
        elif depth == 0:
            expect = False
    return names


def batches_of(build):
    """{batch file: [absolute paths of the sources it includes, in order]}."""
    batches = {}
    for batch in sorted(glob.glob(os.path.join(build, "**", "*-unity", "unity*.cxx"), recursive=True)):
        folder = os.path.dirname(batch)
        if os.sep + "CMakeFiles" + os.sep in folder:
            continue
        with open(batch, encoding="utf-8") as f:
            batches[batch] = [os.path.normpath(os.path.join(folder, match.group(1)))
                              for match in re.finditer(r'^#include "(.*)"$', f.read(), re.MULTILINE)]
    return batches


class Summary:
    """What the check needs of one source: its file-local definitions, the
    names its functions declare and use (each by namespace), every name it
    declares anywhere, and its `using namespace` directives."""

    def __init__(self, reader):
        self.definitions = dict(reader.definitions)
        # Only the first place of each local name is kept: far fewer to pass
        # between processes, and one place is enough to report.
        self.locals = first_of_each(reader.locals)
        self.uses = {namespace: list(uses.values()) for namespace, uses in reader.uses.items()}
        self.directives = reader.directives
        # The names a call may mean in its own source: its declarations at
        # namespace scope and in its functions (`Type name(arguments)` reads
        # as a call too).
        self.declared = reader.declared | {local.name for found in reader.locals.values() for local in found}


def first_of_each(by_namespace):
    """{namespace: [the first item of each name]}."""
    result = {}
    for namespace, found in by_namespace.items():
        first = {}
        for item in found:
            first.setdefault(item.name, item)
        result[namespace] = list(first.values())
    return result


def header_declarations(path):
    """{namespace: {name: line}} of what the header declares at the top level
    of its namespaces."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return dict(SourceReader(f.read()).read().declared_in)


def project_headers(root):
    """The project's own headers: those that git tracks, or, outside a
    checkout, those under the root but outside build folders."""
    try:
        listed = subprocess.run(["git", "ls-files", "-z", "*.h", "*.hpp"], cwd=root, check=True,
                                capture_output=True).stdout.decode()
        return sorted(os.path.join(root, path) for path in listed.split("\0") if path)
    except (OSError, subprocess.CalledProcessError):
        headers = []
        for folder, folders, files in os.walk(root):
            folders[:] = [f for f in folders if not f.startswith((".", "build"))]
            headers += [os.path.join(folder, f) for f in files if f.endswith((".h", ".hpp"))]
        return sorted(headers)


def summary_of(path):
    """The Summary of the source at `path`."""
    with open(path, encoding="utf-8", errors="replace") as f:
        return Summary(SourceReader(f.read()).read())


SHADOWED_KINDS = {"variable", "constant", "class", "struct", "union", "enumeration", "enumerator",
                  "alias"}


def shadowings(readers_by_source, ordered):
    """[(file-local Definition, its source, local Definition, its source)] for
    the file-local variables and types of one source that a function of
    another source declares again: -Wshadow reports them once both share a
    unit (a function's own names shadow the names of its namespace and of
    those around it). When `ordered`, only a source after the other counts,
    as in a batch, whose sources are in the order of `readers_by_source`."""
    position = {source: index for index, source in enumerate(readers_by_source)}
    file_local = defaultdict(list)  # name -> [(namespace, source, Definition)]
    for source, reader in readers_by_source.items():
        for namespace, found in reader.definitions.items():
            for definition in found:
                if definition.kind in SHADOWED_KINDS:
                    file_local[definition.name].append((namespace, source, definition))
    result = []
    for source, reader in readers_by_source.items():
        for namespace, found in reader.locals.items():
            reported = set()
            for local in found:
                for outer_namespace, outer_source, outer in file_local.get(local.name, ()):
                    if outer_source == source or namespace[: len(outer_namespace)] != outer_namespace:
                        continue
                    if ordered and position[outer_source] > position[source]:
                        continue
                    if (local.name, outer_source) in reported:
                        continue
                    reported.add((local.name, outer_source))
                    result.append((outer, outer_source, local, source))
    return result


def is_own_name_alias(definition):
    """Whether the definition aliases a type by its own name (`using Direction
    = geometry::Direction;`): it means what a header's name means."""
    return definition.kind == "alias" and definition.aliased.split(" ")[0] == definition.name


def directives_in_effect(readers_by_source, ordered):
    """{source: the `using namespace` directives that hold in it}: its own,
    and those at the global scope of the sources before it, which hold to the
    end of the unit (of any source, when not `ordered`)."""
    result = {}
    leaked = []
    everywhere = [d for reader in readers_by_source.values() for d in reader.directives if not d[0]]
    for source, reader in readers_by_source.items():
        result[source] = (everywhere if not ordered else leaked) + reader.directives
        leaked = leaked + [d for d in reader.directives if not d[0]]
    return result


def sees(namespace, other, directives, enclosing=True):
    """Whether a name of `other` is found from within `namespace`: `other`
    encloses it (counted when `enclosing`), or a directive there nominates
    `other`."""
    if enclosing and namespace[: len(other)] == other:
        return True
    for scope, nominated in directives:
        if namespace[: len(scope)] == scope and other in (nominated, scope + nominated):
            return True
    return False


def hijacked_uses(readers_by_source, directives):
    """[(file-local Definition, its source, use Definition, its source)] for
    the names that a source uses without declaring them (a function or type
    of a header, say) while an earlier source of the batch gives them a
    file-local meaning in the same or an enclosing namespace: in one unit
    that meaning hides the one meant, makes it ambiguous, or joins its
    overloads."""
    position = {source: index for index, source in enumerate(readers_by_source)}
    file_local = defaultdict(list)  # name -> [(namespace, source, Definition)]
    for source, reader in readers_by_source.items():
        for namespace, found in reader.definitions.items():
            for definition in found:
                # A const variable is file-local only unless a header
                # declares it `extern`; used elsewhere, it is not.
                if is_own_name_alias(definition):
                    continue
                if definition.kind != "constant":
                    file_local[definition.name].append((namespace, source, definition))
    result = []
    for source, reader in readers_by_source.items():
        for namespace, found in reader.uses.items():
            for call in found:
                if call.name in reader.declared or call.name not in file_local:
                    continue
                for outer_namespace, outer_source, outer in file_local[call.name]:
                    if position[outer_source] < position[source] and sees(namespace, outer_namespace,
                                                                          directives[source]):
                        result.append((outer, outer_source, call, source))
                        break
    return result


def ambiguities(readers_by_source, directives):
    """[(Definition, its source, Definition, its source)] for the file-local
    names of two sources in different namespaces where the later one also
    finds the earlier one's through `using namespace`: its own name turns
    ambiguous."""
    position = {source: index for index, source in enumerate(readers_by_source)}
    by_name = defaultdict(list)
    for source, reader in readers_by_source.items():
        for namespace, found in reader.definitions.items():
            for definition in found:
                by_name[definition.name].append((namespace, source, definition))
    result = []
    for name, places in sorted(by_name.items()):
        for first_namespace, first_source, first in places:
            for second_namespace, second_source, second in places:
                if position[first_source] >= position[second_source] or first_namespace == second_namespace:
                    continue
                # A name of an enclosing namespace is hidden by the inner
                # one; a directive's names meet it in the same lookup.
                if sees(second_namespace, first_namespace, directives[second_source], enclosing=False):
                    result.append((first, first_source, second, second_source))
    return result


def header_clashes(readers_by_source, headers):
    """[(Definition, its source, header, line)] for the file-local names that
    a project header declares too, in the same namespace: a later source of
    the batch that includes the header finds both, even in the header's own
    declarations. A const variable is left out: its header may declare it
    `extern`."""
    result = []
    for source, reader in readers_by_source.items():
        for namespace, found in reader.definitions.items():
            for definition in found:
                if definition.kind == "constant" or is_own_name_alias(definition):
                    continue
                for header, line in headers.get(namespace, {}).get(definition.name, ()):
                    result.append((definition, source, header, line))
    return result


def clashes(definitions_by_source):
    """[(namespace, name, [(source, Definition)])] for the names defined in
    two or more sources (aliases of one name for the same type excepted)."""
    places = defaultdict(list)
    for source, definitions in definitions_by_source.items():
        for namespace, found in definitions.items():
            seen = set()
            for definition in found:
                if definition.name not in seen:
                    seen.add(definition.name)
                    places[(namespace, definition.name)].append((source, definition))
    result = []
    for (namespace, name), where in sorted(places.items()):
        if len({source for source, _ in where}) < 2:
            continue
        if all(d.kind == "alias" for _, d in where) and len({d.aliased for _, d in where}) == 1:
            continue
        result.append((namespace, name, where))
    return result


def report(unit, readers, ordered, headers, root):
    """Prints the clashes among `readers` (sources in their order in the unit);
    returns whether there was one."""
    found = False
    relative = lambda source: os.path.relpath(source, root)
    for outer, outer_source, local, source in shadowings(readers, ordered):
        found = True
        print(f"check-unity-names: {unit}: '{outer.name}' is file-local in one source and declared "
              f"again inside a function of a later one (-Wshadow):", file=sys.stderr)
        print(f"  {relative(outer_source)}:{outer.line}: {outer.kind} {outer.name}", file=sys.stderr)
        print(f"  {relative(source)}:{local.line}: declared in a function", file=sys.stderr)
    for definition, source, header, line in header_clashes(readers, headers):
        found = True
        print(f"check-unity-names: {unit}: '{definition.name}' is file-local in a source and declared by a "
              f"header in the same namespace:", file=sys.stderr)
        print(f"  {relative(source)}:{definition.line}: {definition.kind} {definition.name}", file=sys.stderr)
        print(f"  {relative(header)}:{line}: declared", file=sys.stderr)
    directives = directives_in_effect(readers, ordered)
    for first, first_source, second, source in ambiguities(readers, directives):
        found = True
        print(f"check-unity-names: {unit}: '{first.name}' is file-local in two namespaces, and the later "
              f"source finds both (using namespace):", file=sys.stderr)
        print(f"  {relative(first_source)}:{first.line}: {first.kind} {first.name}", file=sys.stderr)
        print(f"  {relative(source)}:{second.line}: {second.kind} {second.name}", file=sys.stderr)
    for outer, outer_source, use, source in hijacked_uses(readers, directives) if ordered else ():
        found = True
        print(f"check-unity-names: {unit}: '{outer.name}' is file-local in one source and used by a later "
              f"one that does not declare it:", file=sys.stderr)
        print(f"  {relative(outer_source)}:{outer.line}: {outer.kind} {outer.name}", file=sys.stderr)
        print(f"  {relative(source)}:{use.line}: used", file=sys.stderr)
    for namespace, name, where in clashes({source: reader.definitions for source, reader in readers.items()}):
        found = True
        scope = "::".join(namespace) or "the global namespace"
        print(f"check-unity-names: {unit}: '{name}' is file-local in more than one source (in {scope}):",
              file=sys.stderr)
        for source, definition in where:
            print(f"  {relative(source)}:{definition.line}: {definition.kind} {name}", file=sys.stderr)
    return found


def main(argv, root=None):
    """Runs the check; `root` is the project whose headers count (by default
    the one this script belongs to)."""
    whole_targets = "--whole-targets" in argv[1:]
    arguments = [argument for argument in argv[1:] if argument != "--whole-targets"]
    if len(arguments) != 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    build = arguments[0]
    root = root or os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    batches = batches_of(build)
    if not batches:
        print(f"check-unity-names: no unity batches in {build}; configure it first", file=sys.stderr)
        return 2
    sources = sorted({source for included in batches.values() for source in included})
    header_paths = project_headers(root)
    if len(sources) + len(header_paths) < 64:
        summaries = {source: summary_of(source) for source in sources}
        declared = list(map(header_declarations, header_paths))
    else:
        # The reading takes most of the time, and each file is read alone.
        with concurrent.futures.ProcessPoolExecutor(min(os.cpu_count() or 1, 8)) as pool:
            summaries = dict(zip(sources, pool.map(summary_of, sources, chunksize=32)))
            declared = list(pool.map(header_declarations, header_paths, chunksize=32))
    headers = defaultdict(lambda: defaultdict(list))  # namespace -> name -> [(header, line)]
    for header, by_namespace in zip(header_paths, declared):
        for namespace, names in by_namespace.items():
            for name, line in names.items():
                headers[namespace][name].append((header, line))

    if whole_targets:
        units = defaultdict(list)
        for batch, included in batches.items():
            units[os.path.basename(os.path.dirname(batch))[: -len("-unity")]].extend(included)
    else:
        units = {os.path.relpath(batch, build): included for batch, included in batches.items()}
    failed = False
    for unit, included in sorted(units.items()):
        readers = {source: summaries[source] for source in included}
        failed |= report(unit, readers, not whole_targets, headers, root)
    if failed and not whole_targets:
        print("check-unity-names: these sources share a unity batch; give each such name a name of its "
              "own, or move a shared helper into a private header", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
