#!/usr/bin/env python3
"""The rectangle labels of scripted runs against their table in scripts/README.md.

Fails when the program writes a label the table lacks, or the table lists one written nowhere.
No display, no program: it reads the sources. A label is written by addTestRect (ui/TestRects.h)
or by a function that hands one of its parameters on to it (a wrapper such as drawBrowserText,
which adds "Text: "). The label expression is read as far as literals go:

    "OK"                           OK
    a ? "CUT" : "APPLY"            CUT, APPLY
    "Row" + std::to_string(i)      Row<...>
    std::string("Render:") + x     Render:<...> (x read as below, or open)
    NAME[i], f.label, name         the literals where NAME, f or name is declared (an array, the
                                   table a loop walks, the list a loop's binding takes them from)
    label after snprintf(label..)  its format, every conversion open
    f(...) of the same file        the values its return statements give

An open part is written <...> in the table (`Row<i>`, `Text: <text>`). A label with nothing but
an open part cannot be checked: write it from literals where it is added.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PROGRAM_FOLDERS = ["app", "ui", "screens", "render", "browse", "games", "print", "platform", "core"]
OPEN = "\x00"  # an open part of a label
# While labels are read, "\x01BODY:INDEX\x02" stands for parameter INDEX of the function whose body
# opens at token BODY, and a wrapper's labels hold "\x01" where its caller's argument goes.
KEYWORDS_BEFORE_CALLS = {"return", "else", "do", "case"}
NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "sizeof", "return", "alignof", "decltype"}


# ---- The table ----


def table_labels(readme):
    """Every label of the rectangles protocol's tables: (label with open parts, line)."""
    labels = []
    in_section = False
    column = None  # the column of labels of the table being read; None between tables
    for number, line in enumerate(open(readme, encoding="utf-8"), 1):
        if line.startswith("## "):
            in_section = line.strip() == "## The rectangles protocol"
        if not in_section or not line.startswith("|"):
            column = None
            continue
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        if column is None:
            # The header row names it: "labels" (by writer) or "label" (the rest labels).
            column = next((i for i, c in enumerate(cells) if c in ("labels", "label")), -1)
            continue
        if column < 0 or set(cells[0]) <= set("- "):
            continue
        for span in re.findall(r"`([^`]+)`", cells[column]):
            labels.append((re.sub(r"<[^>]*>", OPEN, span.replace("\\|", "|")), number))
    return labels


# ---- The sources ----


TOKEN = re.compile(
    r'(?P<string>"(?:\\.|[^"\\])*")|(?P<char>\'(?:\\.|[^\'\\])*\')|(?P<name>[A-Za-z_]\w*)'
    r"|(?P<number>\d[\w.]*)|(?P<punct>::|->|==|!=|<=|>=|&&|\|\||\+\+|--|[-+*/%<>=!&|^~?:;,.(){}\[\]#])"
)


# Comments (blanked, lines kept) apart from the literals that may hold "//".
CODE = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//[^\n]*|/\*.*?\*/', re.S)


def unescape(literal):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), literal[1:-1])


class Source:
    """One file's tokens (comments and preprocessor lines dropped), brackets matched, functions found."""

    def __init__(self, path):
        self.path = os.path.relpath(path, ROOT)
        text = open(path, encoding="utf-8").read()
        blank = lambda m: re.sub(r"[^\n]", " ", m.group()) if m.group().startswith("/") else m.group()
        text = CODE.sub(blank, text)
        text = re.sub(r"^[ \t]*#[^\n]*", "", text, flags=re.M)
        self.tokens = []  # (kind, text, line)
        line, counted = 1, 0
        for m in TOKEN.finditer(text):
            line, counted = line + text.count("\n", counted, m.start()), m.start()
            self.tokens.append((m.lastgroup, m.group(), line))
        self.match = {}
        stack = []
        for i, (kind, tok, _) in enumerate(self.tokens):
            if kind == "punct" and tok in "([{":
                stack.append(i)
            elif kind == "punct" and tok in ")]}" and stack:
                j = stack.pop()
                self.match[i], self.match[j] = j, i
        self.functions = self.find_functions()

    def tok(self, i):
        return self.tokens[i][1] if 0 <= i < len(self.tokens) else ""

    def find_functions(self):
        """Each function or lambda with a body: (name, parameter names, body's first, body's last)."""
        functions = []
        for i, (kind, tok, _) in enumerate(self.tokens):
            if tok != "{" or kind != "punct":
                continue
            j = i - 1
            while self.tok(j) in ("const", "override", "noexcept", "mutable", "final"):
                j -= 1
            if self.tok(j) != ")" or j not in self.match:
                continue
            opening = self.match[j]
            before = opening - 1
            if self.tok(before) == "]":
                # A lambda: "auto NAME = [...](...)".
                k = self.match.get(before, before) - 1
                name = self.tok(k - 1) if self.tok(k) == "=" else ""
            elif self.tokens[before][0] == "name" and self.tok(before) not in NOT_FUNCTIONS:
                name = self.tok(before)
            else:
                continue
            functions.append((name, self.parameters(opening, j), i, self.match.get(i, len(self.tokens))))
        return functions

    def parameters(self, opening, closing):
        names, part = [], []
        for k in range(opening + 1, closing + 1):
            if k == closing or (self.tok(k) == "," and self.depth_zero(opening, k)):
                before_default = part[: part.index("=")] if "=" in part else part
                words = [w for w in before_default if re.match(r"[A-Za-z_]\w*$", w)]
                names.append(words[-1] if words else "")
                part = []
            else:
                part.append(self.tok(k))
        return names

    def depth_zero(self, opening, k):
        depth = 0
        for m in range(opening + 1, k):
            if self.tok(m) in "([{" and self.tokens[m][0] == "punct":
                depth += 1
            elif self.tok(m) in ")]}" and self.tokens[m][0] == "punct":
                depth -= 1
        return depth == 0

    def enclosing(self, i):
        """The functions whose bodies hold token i, innermost first."""
        around = [f for f in self.functions if f[2] < i < f[3]]
        return sorted(around, key=lambda f: -f[2])

    def arguments(self, opening):
        """The argument token ranges of the call whose "(" is at opening."""
        closing = self.match[opening]
        args, start, depth = [], opening + 1, 0
        for k in range(opening + 1, closing):
            t = self.tok(k)
            if self.tokens[k][0] == "punct" and t in "([{":
                depth += 1
            elif self.tokens[k][0] == "punct" and t in ")]}":
                depth -= 1
            elif t == "," and depth == 0:
                args.append((start, k))
                start = k + 1
        if start < closing:
            args.append((start, closing))
        return args


class Reader:
    """Reads label expressions into sets of labels (OPEN for a part it cannot know)."""

    def __init__(self, sources):
        self.sources = sources
        self.wrappers = {}  # (path, token of the body's "{") -> (name, argument index, labels with "\x01")
        self.global_wrappers = {}

    # -- Expressions --

    def value(self, src, start, end, at):
        """The labels the tokens [start, end) can give."""
        while start < end and src.tok(start) == "(" and src.match.get(start) == end - 1:
            start, end = start + 1, end - 1
        if start >= end:
            return {OPEN}
        question = self.top_level(src, start, end, "?")
        if question is not None:
            colon = self.matching_colon(src, question, end)
            return self.value(src, question + 1, colon, at) | self.value(src, colon + 1, end, at)
        terms, begin = [], start
        for k in self.top_level_all(src, start, end, "+"):
            terms.append((begin, k))
            begin = k + 1
        terms.append((begin, end))
        if len(terms) > 1:
            result = {""}
            for a, b in terms:
                result = {x + y for x in result for y in self.value(src, a, b, at)}
            return result
        return self.term(src, start, end, at)

    def term(self, src, start, end, at):
        toks = [src.tok(k) for k in range(start, end)]
        if all(src.tokens[k][0] == "string" for k in range(start, end)):
            return {"".join(unescape(t) for t in toks)}
        if toks[:4] == ["std", "::", "string", "("] and src.match.get(start + 3) == end - 1:
            return self.value(src, start + 4, end - 1, at)
        if toks[:2] == ["std", "::"] and "to_string" in toks[2:3]:
            return {OPEN}
        if toks[-4:] == [".", "c_str", "(", ")"]:
            return self.value(src, start, end - 4, at)
        if src.tokens[start][0] != "name":
            return {OPEN}
        name = toks[0]
        rest = toks[1:]
        if rest and rest[0] == "(" and src.match.get(start + 1) == end - 1:
            return self.returned(src, name)
        if rest and rest[0] == "[" and src.match.get(start + 1) == end - 1:
            return self.resolve(src, name, at)
        if not rest or (rest[0] == "." and len(rest) == 2):
            return self.resolve(src, name, at)
        return {OPEN}

    def top_level_all(self, src, start, end, what):
        depth, found = 0, []
        for k in range(start, end):
            t = src.tok(k)
            if src.tokens[k][0] == "punct" and t in "([{":
                depth += 1
            elif src.tokens[k][0] == "punct" and t in ")]}":
                depth -= 1
            elif depth == 0 and t == what:
                found.append(k)
        return found

    def top_level(self, src, start, end, what):
        found = self.top_level_all(src, start, end, what)
        return found[0] if found else None

    def matching_colon(self, src, question, end):
        nested = depth = 0
        for k in range(question + 1, end):
            t = src.tok(k)
            if src.tokens[k][0] == "punct" and t in "([{":
                depth += 1
            elif src.tokens[k][0] == "punct" and t in ")]}":
                depth -= 1
            elif depth == 0 and t == "?":
                nested += 1
            elif depth == 0 and t == ":":
                if nested == 0:
                    return k
                nested -= 1
        return end

    # -- Names --

    def resolve(self, src, name, at):
        for function_name, params, body, _ in src.enclosing(at):
            if name in params:
                return {"\x01%d:%d\x02" % (body, params.index(name))}
        declared = self.declaration(src, name, at)
        if declared is None:
            return {OPEN}
        kind, a, b = declared
        if kind == "braces" or kind == "range":
            if kind == "range" and b - a == 1 and src.tokens[a][0] == "name":
                return self.resolve(src, src.tok(a), a)
            literals = {unescape(src.tok(k)) for k in range(a, b) if src.tokens[k][0] == "string"}
            return literals or {OPEN}
        if kind == "expression":
            return self.value(src, a, b, a)
        # Declared without a value: what snprintf writes into it before `at`.
        for k in range(a, at):
            if src.tok(k) == "snprintf" and src.tok(k + 1) == "(" and src.tok(k + 2) == name:
                for m in range(k + 3, src.match[k + 1]):
                    if src.tokens[m][0] == "string":
                        fmt = unescape(src.tok(m))
                        fmt = re.sub(r"%[-+ #0]*\d*(?:\.\d+)?[hlLqjzt]*[diouxXeEfFgGaAcsp]", OPEN, fmt)
                        return {fmt.replace("%%", "%")}
        return {OPEN}

    def declaration(self, src, name, at):
        """Where `name` gets its values, nearest before `at`: ("braces", a, b) for a braced list,
        ("expression", a, b) for an initializer, ("range", a, b) for what a range-for walks,
        ("bare", a, a) for a declaration without a value."""
        for k in range(at - 1, -1, -1):
            if src.tok(k) != name or src.tokens[k][0] != "name":
                continue
            before, after = src.tok(k - 1), k + 1
            if before in (".", "->", "::"):
                continue
            # A range-for's variable or binding: "for (... name :" or "[..., name] :".
            colon = after + 1 if src.tok(after) == "]" else after
            if src.tok(colon) == ":":
                close = self.enclosing_paren(src, k)
                if close is not None and src.tok(src.match[close] - 1) == "for":
                    return ("range", colon + 1, close)
            # A declaration: a type before the name ("}" ends an unnamed struct's).
            if before not in ("*", "&", ">", "}") and (src.tokens[k - 1][0] != "name" or before == "return"):
                continue
            if src.tok(after) == "[" and after in src.match:
                after = src.match[after] + 1
            if src.tok(after) == "=":
                end = after + 1
                if src.tok(end) == "{":
                    return ("braces", end, src.match[end])
                while end < len(src.tokens) and src.tok(end) != ";":
                    end = src.match.get(end, end) + 1 if src.tok(end) in "([{" else end + 1
                return ("expression", after + 1, end)
            if src.tok(after) == "{" and after in src.match:
                return ("braces", after, src.match[after])
            if src.tok(after) == ";":
                return ("bare", k, k)
        return None

    def enclosing_paren(self, src, k):
        for opening in range(k - 1, -1, -1):
            if src.tok(opening) == "(" and src.match.get(opening, -1) > k:
                return src.match[opening]
        return None

    def returned(self, src, name):
        """The labels a function of the file returns."""
        values = set()
        for function_name, _, body, end in src.functions:
            if function_name != name:
                continue
            for k in range(body, end):
                if src.tok(k) == "return":
                    stop = k + 1
                    while src.tok(stop) != ";":
                        stop += 1
                    values |= self.value(src, k + 1, stop, k)
        # What its own parameters give is open here.
        return {re.sub("\x01\\d+:\\d+\x02", OPEN, v) for v in values} or {OPEN}

    # -- Calls --

    def callee(self, src, name, at):
        """(argument index, labels with "\x01" for the argument) of a call of `name` at `at`."""
        if name == "addTestRect":
            return 4, {"\x01"}
        best = None
        for (path, body), (wrapper, index, labels) in self.wrappers.items():
            if wrapper == name and path == src.path and body < at and (best is None or body > best[0]):
                best = (body, index, labels)
        if best:
            return best[1], best[2]
        return self.global_wrappers.get(name)

    def calls(self, src):
        """Each call that writes a label: (token of its name, argument range, labels with "\x01"
        for the argument's)."""
        names = {"addTestRect"} | {w[0] for w in self.wrappers.values()}
        for k, (kind, tok, _) in enumerate(src.tokens):
            if kind != "name" or tok not in names or src.tok(k + 1) != "(" or k + 1 not in src.match:
                continue
            before = src.tok(k - 1)
            declared = src.tokens[k - 1][0] == "name" and before not in KEYWORDS_BEFORE_CALLS
            if before in (".", "->") or declared:
                continue
            target = self.callee(src, tok, k)
            if target is None:
                continue
            index, labels = target
            args = src.arguments(k + 1)
            if index < len(args):
                yield k, args[index], labels

    def labels_of_call(self, src, k, arg, labels):
        values = self.value(src, arg[0], arg[1], k)
        return {label.replace("\x01", v) for label in labels for v in values}

    def find_wrappers(self):
        """Until nothing changes: a function whose parameter reaches a label is a wrapper."""
        changed = True
        while changed:
            changed = False
            for src in self.sources:
                for k, arg, labels in list(self.calls(src)):
                    for label in self.labels_of_call(src, k, arg, labels):
                        m = re.search("\x01(\\d+):(\\d+)\x02", label)
                        if not m:
                            continue
                        body, index = int(m.group(1)), int(m.group(2))
                        function = next(f for f in src.functions if f[2] == body)
                        key = (src.path, body)
                        known = self.wrappers.get(key, (function[0], index, set()))
                        pattern = re.sub("\x01\\d+:\\d+\x02", "\x01", label)
                        if pattern not in known[2]:
                            self.wrappers[key] = (function[0], index, known[2] | {pattern})
                            changed = True
            names = {}
            for (path, _), (name, index, labels) in self.wrappers.items():
                names.setdefault(name, []).append((index, labels))
            self.global_wrappers = {n: w[0] for n, w in names.items() if len(w) == 1}

    def written(self):
        """Every label the program writes: label -> (where, the forms of the wrappers that wrote
        it, "Text: <...>" for drawBrowserText's)."""
        self.find_wrappers()
        found = {}
        for src in self.sources:
            for k, arg, labels in self.calls(src):
                forms = set() if labels == {"\x01"} else {t.replace("\x01", OPEN) for t in labels}
                for label in self.labels_of_call(src, k, arg, labels):
                    if "\x01" in label:
                        continue  # a wrapper's own call: its callers write the label
                    label = re.sub(OPEN + "+", OPEN, label)
                    where, known = found.get(label, ("%s:%d" % (src.path, src.tokens[k][2]), set()))
                    found[label] = (where, known | forms)
        return found


def shown(label):
    return label.replace(OPEN, "<...>")


def pattern(label):
    return re.compile("".join("(.+)" if c == OPEN else re.escape(c) for c in label) + r"\Z", re.S)


def main():
    readme = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "scripts", "README.md")
    paths = []
    for folder in PROGRAM_FOLDERS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            # ui/TestRects.* define addTestRect; every other file may call it.
            code = [f for f in files if f.endswith((".cpp", ".h")) and not f.startswith("TestRects.")]
            paths += [os.path.join(base, f) for f in code]
    sources = [Source(p) for p in sorted(paths)]
    written = Reader(sources).written()
    listed = table_labels(readme)
    listed_set = {label for label, _ in listed}
    failures = []
    # The literals of the program: an open part of a label the table names by example
    # ("Render:Material" for "Render:<row>") is one of them.
    literals = {unescape(t) for src in sources for kind, t, _ in src.tokens if kind == "string"}
    for label, (where, forms) in sorted(written.items()):
        if label.replace(OPEN, "") == "":
            failures.append("%s writes a label that cannot be read from its code: write it from literals" % where)
        elif label not in listed_set and not forms & listed_set:
            failures.append("%s writes the label '%s', which the table lacks" % (where, shown(label)))
    for label, line in listed:
        if label in written:
            continue
        # A pattern with a fixed part (never a label that is nothing but an open part).
        patterns = [w for w in written if OPEN in w and w.replace(OPEN, "")]
        examples = [pattern(w).match(label) for w in patterns if OPEN not in label]
        if not any(m and all(part in literals for part in m.groups()) for m in examples):
            where = "%s:%d" % (os.path.relpath(readme, ROOT), line)
            failures.append("%s lists the label '%s', which nothing writes" % (where, shown(label)))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d labels written, %d listed, %d failures" % (len(written), len(listed), len(failures)))
    return 1 if failures or not written or not listed else 0


if __name__ == "__main__":
    sys.exit(main())
