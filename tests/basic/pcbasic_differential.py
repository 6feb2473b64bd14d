#!/usr/bin/env python3
"""Runs the same classic programs through our console and through PC-BASIC, a faithful emulator of the
classic interpreter, and compares what they print.

   pcbasic_differential.py READY_DIR [--programs N] [--seed S] [--keep DIR]

The programs are a table of small cases written for the differences that matter, and programs generated
from a seed over printing, conversions to whole numbers, control flow, functions and errors. Each pair of
outputs is compared after line ends are normalised. A difference passes only when one of our documented
departures explains it (README, "Departures from GW-BASIC"): numbers computed in double precision, a run
that stops at a division by zero or an overflow, and run-time messages in our own words. Any other
difference fails the test with the program and both outputs. Exit 77 when PC-BASIC is not installed.

The generator keeps clear of three faults of PC-BASIC 2.0.5 where it departs from the classic interpreter
itself: MOD of a negative dividend that divides evenly (-92 MOD 4 gives -4), a DEF FN whose body is its
parameter alone (DEF FNA(X) = X gives 0), and NEXT J, I after an inner loop that is skipped (a syntax error).
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# ---------------------------------------------------------------- the programs

# Small cases for each behaviour, as the classic interpreter runs them.
TABLE = [
    # whole numbers from fractions are rounded to the nearest
    '10 X = 0.6: A$(X) = "q": PRINT A$(1); "|"; A$(0)\n20 DIM B(3): B(2.5) = 7: PRINT B(3); B(2)',
    '10 X = 1.5: ON X GOTO 100, 200, 300\n100 PRINT 100: END\n200 PRINT 200: END\n300 PRINT 300',
    '10 FOR X = 0 TO 4 STEP 0.5: ON X GOSUB 100, 200: NEXT: END\n100 PRINT "A"; X: RETURN\n200 PRINT "B"; X: RETURN',
    '10 PRINT 1.7 AND 7; 2.5 OR 0; -0.5 OR 0; NOT 1.5; 6.5 XOR 1',
    '10 PRINT 7.6 \\ 2; 7.5 MOD 2; -7.5 \\ 2; 9.4 MOD 2.6',
    '10 PRINT LEFT$("ABCDEF", 2.5); "|"; MID$("ABCDEF", 1.5, 2.5); "|"; RIGHT$("ABCDEF", 1.5)',
    '10 PRINT CHR$(65.5); STRING$(2.5, 66.5); "|"; SPACE$(1.5); "|"; INSTR(1.5, "ABAB", "B")',
    '10 PRINT "A"; TAB(4.5); "B"; SPC(2.5); "C"',
    '10 A% = 2.5: B% = -2.5: C% = 0.49: PRINT A%; B%; C%; CINT(3.5); INT(-3.5); FIX(-3.5)',
    # "" inside a string
    '10 PRINT "A""B"\n20 PRINT "";"X";""\n30 A$ = "P" + "Q": PRINT A$',
    # the 80-column line
    '10 FOR I = 1 TO 23: PRINT I;: NEXT: PRINT\n20 PRINT "END"',
    '10 PRINT "X"; TAB(80); "YES"\n20 PRINT "Y"; TAB(79); "Z"',
    '10 PRINT STRING$(80, "A")\n20 PRINT "next"\n30 PRINT STRING$(80, "B");\n40 PRINT "C"',
    '10 PRINT STRING$(100, "D")\n20 PRINT "ABC"; STRING$(78, "E")\n30 PRINT STRING$(79, "T"); "UV"',
    '10 PRINT 1, 2, 3, 4, 5, 6, 7, 8\n20 PRINT STRING$(60, "M"), "N"\n30 PRINT "A",,"B"',
    '10 PRINT "A"; TAB(100); "B"\n20 PRINT "ABCDEF"; TAB(3); "G"\n30 PRINT "H"; SPC(85); "I"',
    '10 PRINT "J"; TAB(5)\n20 PRINT "K"; SPC(3)\n30 PRINT "L"\n40 PRINT "O"; TAB(0.6); "P"\n50 PRINT "W"; TAB(-3); "X"',
    '10 PRINT STRING$(78, "T"); 12\n20 PRINT STRING$(76, "T"); 12\n30 PRINT STRING$(77, "T"); -12',
    '10 PRINT "A"; CHR$(13); "B"\n20 PRINT "C"; CHR$(10); "D"; TAB(3); "E"',
    '10 PRINT "POS"; POS(0)\n20 PRINT STRING$(79, "-"); POS(0)',
    # DEF FN takes effect when it runs
    '10 DEF FNA(X) = X + 1: PRINT FNA(1)\n20 DEF FNA(X) = X + 2: PRINT FNA(1)',
    '10 FOR I = 1 TO 2: IF I = 2 THEN DEF FNB(X) = X * 10\n20 IF I = 1 THEN DEF FNB(X) = X * 100\n'
    '30 PRINT FNB(I): NEXT',
    '10 DEF FNS$(A$, N) = LEFT$(A$, N) + "!": PRINT FNS$("HELLO", 2)\n20 X = 5: DEF FNX = X * 2: PRINT FNX: X = 7: PRINT FNX',
    '10 PRINT FNQ(1)\n20 DEF FNQ(X) = X',
    # FOR past its limit
    '10 FOR I = 5 TO 1: PRINT I: NEXT: PRINT "I="; I',
    '10 FOR I = 1 TO 5 STEP -1: PRINT I: NEXT I: PRINT I\n20 FOR J = 3 TO 2: FOR K = 1 TO 2: PRINT K: NEXT K: NEXT J: PRINT J; K',
    '10 FOR I = 1 TO 2: FOR J = 5 TO 1: PRINT "X": NEXT J: NEXT I: PRINT I; J',
    '10 FOR I = 0 TO -1\n20 PRINT "no"',
    # a mistake in a line that never runs
    '10 PRINT "start": IF 0 THEN 540\n20 PRINT "end"',
    '10 GOTO 30\n20 PRINT (\n30 PRINT "over"\n40 X = "A"\n',
    '10 PRINT "a": GOTO 540',
    '10 PRINT "b"\n20 PRINT 1 +\n30 PRINT "never"',
    '10 PRINT "c": X$ = 5',
    '10 IF 1 = 2 THEN PRINT ( ELSE PRINT "else"\n20 PRINT "d"',
    # errors as they stop the run
    '10 PRINT 1: RETURN',
    '10 NEXT',
    '10 DATA 1, 2\n20 READ A, B, C',
    '10 DIM A(3): A(3.5) = 1',
    '10 PRINT CHR$(256)',
    '10 PRINT MID$("ABC", 0)',
    '10 ON -1 GOTO 10',
    '10 A% = 40000',
    '10 PRINT 1 / 0: PRINT "on"',
    '10 PRINT "A": Y = 10 ^ 400: PRINT "on"',
    '10 WHILE 1\n20 PRINT "w"',
    '10 DIM A(2): DIM A(3)',
    # numbers: ours are double precision, printed with seven digits
    '10 S = 0: FOR I = 1 TO 1000: S = S + 0.1: NEXT: PRINT S\n20 PRINT 2 / 3; 1E+10; 1.5E-09; 16777217; -1 / 7',
]


def rnd_frac(r, lo, hi):
    """A number from lo to hi with a fraction that prints alike in single and double precision."""
    return round(r.uniform(lo, hi) * 4) / 4


def num(v):
    s = ('%g' % v) if v != int(v) else str(int(v))
    return s


def gen_print(r):
    lines = []
    for k in range(r.randint(2, 6)):
        items = []
        for _ in range(r.randint(1, 7)):
            kind = r.random()
            if kind < 0.3:
                items.append('"%s"' % ''.join(r.choice('ABCDEFGH XYZ.') for _ in range(r.choice([0, 1, 3, 8, 15, 30, 45, 70, 79, 81]))))
            elif kind < 0.55:
                items.append(num(r.choice([r.randint(-99999, 99999), rnd_frac(r, -1000, 1000), r.randint(0, 9)])))
            elif kind < 0.7:
                items.append('TAB(%s)' % num(r.choice([r.randint(1, 90), rnd_frac(r, 0, 200), r.randint(-3, 0)])))
            elif kind < 0.8:
                items.append('SPC(%s)' % num(r.choice([r.randint(0, 90), rnd_frac(r, 0, 30)])))
            elif kind < 0.9:
                items.append('STRING$(%d, "%s")' % (r.randint(0, 90), r.choice('*-=#')))
            else:
                items.append('%s%d' % (r.choice(['A', 'B']), r.randint(1, 3)))
        text = ''
        for i, it in enumerate(items):
            text += it
            if i + 1 < len(items):
                text += r.choice(['; ', ', ', ';'])
        text += r.choice(['', '', ';', ','])
        while len(text) > 200:  # the classic line holds 255 characters
            items.pop()
            text = '; '.join(items)
        if r.random() < 0.2:
            lines.append('FOR I = 1 TO %d: PRINT %s: NEXT' % (r.randint(1, 30), text))
        else:
            lines.append('PRINT ' + text)
    head = 'A1 = 3: A2 = -12.5: A3 = 1234567: B1 = 0: B2 = 99999: B3 = -0.25'
    return [head] + lines


def gen_convert(r):
    def f(lo, hi):
        return num(rnd_frac(r, lo, hi) + r.choice([0, 0.5, 0.25, -0.25]))

    exprs = [
        lambda: 'CHR$(%s)' % f(65, 90),
        lambda: 'MID$("ABCDEFGHIJ", %s, %s)' % (f(1, 10), f(0, 5)),
        lambda: 'MID$("ABCDEFGHIJ", %s)' % f(1, 12),
        lambda: 'LEFT$("ABCDEFGHIJ", %s)' % f(0, 12),
        lambda: 'RIGHT$("ABCDEFGHIJ", %s)' % f(0, 12),
        lambda: 'SPACE$(%s) + "|"' % f(0, 6),
        lambda: 'STRING$(%s, %s)' % (f(0, 6), f(65, 90)),
        lambda: 'INSTR(%s, "ABCABCABC", "C")' % f(1, 9),
        lambda: '%s AND %s' % (f(-100, 100), f(-100, 100)),
        lambda: '%s OR %s' % (f(-100, 100), f(-100, 100)),
        lambda: '%s XOR %s' % (f(-100, 100), f(-100, 100)),
        lambda: 'NOT %s' % f(-100, 100),
        lambda: '%s MOD %s' % (f(0, 100), f(1, 9)),
        lambda: '%s \\ %s' % (f(-100, 100), f(1, 9)),
        lambda: 'CINT(%s)' % f(-100, 100),
        lambda: 'INT(%s)' % f(-100, 100),
        lambda: 'FIX(%s)' % f(-100, 100),
        lambda: 'ABS(%s) + SGN(%s)' % (f(-100, 100), f(-2, 2)),
        lambda: 'VAL("%s")' % f(-1000, 1000),
        lambda: 'STR$(%s) + "|"' % f(-1000, 1000),
        lambda: 'ASC("%s")' % r.choice('AZaz09'),
        lambda: 'LEN("%s")' % ('X' * r.randint(0, 20)),
        lambda: 'A(%s)' % f(0, 10),
    ]
    lines = ['FOR I = 0 TO 10: A(I) = I * I: NEXT',
             'X%% = %s: Y%% = %s: PRINT X%%; Y%%' % (f(-1000, 1000), f(-1000, 1000))]
    for _ in range(r.randint(3, 8)):
        lines.append('PRINT ' + '; '.join(r.choice(exprs)() for _ in range(r.randint(1, 4))))
    return lines


def gen_flow(r):
    lines = []
    for _ in range(r.randint(2, 5)):
        kind = r.randint(0, 4)
        if kind == 0:
            start, limit = r.randint(-3, 6), r.randint(-3, 6)
            step = r.choice([1, 1, -1, 2, -2, 0.5, -0.5])
            stepping = '' if step == 1 else ' STEP %s' % num(step)
            lines.append('FOR I = %d TO %d%s: PRINT I;: NEXT I: PRINT "/"; I' % (start, limit, stepping))
        elif kind == 1:
            lines.append('FOR I = 1 TO %d: FOR J = %d TO %d: PRINT I * 10 + J;: NEXT J: NEXT I: PRINT "/"; I; J'
                         % (r.randint(0, 3), r.randint(0, 3), r.randint(0, 3)))
        elif kind == 2:
            lines.append('N = %d: WHILE N > 0: PRINT N;: N = N - %s: WEND: PRINT' % (r.randint(-1, 6), num(r.choice([1, 2, 1.5]))))
        elif kind == 3:
            x = num(rnd_frac(r, 0, 4.5))
            lines.append('X = %s: ON X GOSUB @1, @2, @3: PRINT "back"; X' % x)
        else:
            a, b = r.randint(0, 5), r.randint(0, 5)
            lines.append('IF %d %s %d THEN PRINT "yes" ELSE PRINT "no"' % (a, r.choice(['<', '>', '=', '<>']), b))
    body = []
    n = 10
    for line in lines:
        body.append('%d %s' % (n, line))
        n += 10
    body.append('%d END' % n)
    body.append('1000 PRINT "one";: RETURN')
    body.append('1010 PRINT "two";: RETURN')
    body.append('1020 PRINT "three";: RETURN')
    return [b.replace('@1', '1000').replace('@2', '1010').replace('@3', '1020') for b in body]


def gen_functions(r):
    lines = []
    for k in range(r.randint(2, 5)):
        a, b = r.randint(-5, 5), r.randint(1, 5)
        kind = r.randint(0, 3)
        if kind == 0:
            lines.append('DEF FNA(X) = X * %d + %d: PRINT FNA(%d)' % (a, b, r.randint(-5, 5)))
        elif kind == 1:
            lines.append('DEF FNB(X, Y) = X * Y - %d: PRINT FNB(%d, %d); FNB(FNB(1, 2), 3)' % (b, a, b))
        elif kind == 2:
            lines.append('DEF FNC$(S$) = LEFT$(S$ + "XYZ", %d) + "|": PRINT FNC$("AB"); FNC$("")' % b)
        else:
            lines.append('G = %d: DEF FND = G + %d: PRINT FND: G = G + 1: PRINT FND; G' % (a, b))
        if r.random() < 0.4:
            lines.append('IF %d > 0 THEN DEF FNA(X) = X - 100' % a)
            lines.append('PRINT FNA(1)')
    return ['DEF FNA(X) = X + 0'] + lines


def gen_errors(r):
    body = ['PRINT "start"']
    faults = [
        'GOTO 9000', 'GOSUB 9000', 'PRINT (', 'X = "A"', 'X$ = 5', 'PRINT 1 +', 'RETURN', 'NEXT',
        'READ A, B, C, D', 'A(11) = 1', 'PRINT CHR$(300)', 'PRINT MID$("A", 0)', 'PRINT FNZ(1)',
        'DIM Q(2): DIM Q(2)', 'A% = 32768', 'ON 256 GOTO 10',
    ]
    unreached = r.sample(faults, r.randint(1, 3))
    reached = r.choice(faults + [None])
    for f in unreached:
        body.append('IF 0 THEN ' + f if r.random() < 0.5 else 'GOTO @skip: ' + f)
    body.append('PRINT "middle"')
    if reached:
        body.append(reached)
    body.append('PRINT "end"')
    out = []
    n = 10
    for line in body:
        out.append('%d %s' % (n, line.replace('@skip', str(n + 10))))
        n += 10
    out.append('%d DATA 1, 2' % n)
    return out


GENERATORS = [('printing', gen_print), ('conversions', gen_convert), ('control flow', gen_flow),
              ('functions', gen_functions), ('errors', gen_errors)]


def numbered(lines):
    if lines and re.match(r'^\d+ ', lines[0]):
        return '\n'.join(lines) + '\n'
    return ''.join('%d %s\n' % (10 * (i + 1), l) for i, l in enumerate(lines))


def programs(count, seed):
    r = random.Random(seed)
    out = [('table', p + '\n') for p in TABLE]
    i = 0
    while len(out) < count:
        name, g = GENERATORS[i % len(GENERATORS)]
        out.append((name, numbered(g(r))))
        i += 1
    return out

# ---------------------------------------------------------------- running


def run_ours(ready, path):
    p = subprocess.run([os.path.join(ready, 'vokala'), '--console', '--quiet', path], cwd=ready,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    return p.stdout.decode('utf-8', 'replace'), p.stderr.decode('utf-8', 'replace'), p.returncode


def run_pcbasic(folder, names):
    """One PC-BASIC for a batch: each program is run by a typed RUN, and its output follows that line. Each
    batch has a home folder of its own: two PC-BASICs writing their first settings file at once can fail."""
    # The empty line after each RUN leaves the editing of a line at fault as it was.
    typed = ''.join('RUN "%s"\r\n\r\n' % n for n in names).encode()
    home = os.path.join(folder, 'home-' + names[0])
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, SDL_AUDIODRIVER='dummy')
    p = subprocess.run(['pcbasic', '-n'], input=typed, cwd=folder, capture_output=True, env=env, timeout=240)
    text = p.stdout.decode('latin-1').replace('\r\n', '\n').replace('\r', '\n').replace('\xff', '')
    outputs, current, stopped = {}, None, False
    for line in text.split('\n'):
        m = re.match(r'^RUN "(.*)"$', line)
        if m:
            current, stopped = m.group(1), False
            outputs[current] = []
        elif current is not None and not stopped:
            outputs[current].append(line)
            # After a syntax error the line at fault is shown for editing: what follows is not the program's.
            stopped = re.match(r'^[A-Za-z ]+ in \d+$', line) is not None
    for n in outputs:
        lines = outputs[n]
        while lines and lines[-1] in ('', 'Ok'):
            lines.pop()
    if len(outputs) < len(names):
        print('PC-BASIC ran %d of %d programs (status %d): %s' % (
            len(outputs), len(names), p.returncode, p.stderr.decode('utf-8', 'replace')[-2000:]))
    return outputs

# ---------------------------------------------------------------- comparing

# Our run-time messages ("line 40: out of DATA") and the classic ones for the mistakes of the loading
# ("Syntax error in 40"), as the classic interpreter names them.
OUR_MESSAGES = [
    (r'^Undefined line number in (\d+)$', 'Undefined line number'),
    (r'^Syntax error in (\d+)$', 'Syntax error'),
    (r'^Missing operand in (\d+)$', 'Missing operand'),
    (r'^Type mismatch in (\d+)$', 'Type mismatch'),
    (r'^Undefined user function in (\d+)$', 'Undefined user function'),
    (r'^WHILE without WEND in (\d+)$', 'WHILE without WEND'),
    (r'^line (\d+): RETURN without GOSUB$', 'RETURN without GOSUB'),
    (r'^line (\d+): NEXT without FOR$', 'NEXT without FOR'),
    (r'^line (\d+): FOR without NEXT$', 'FOR without NEXT'),
    (r'^line (\d+): out of DATA$', 'Out of DATA'),
    (r'^line (\d+): index out of range$', 'Subscript out of range'),
    (r'^line (\d+): bad argument to .*$', 'Illegal function call'),
    (r'^line (\d+): array already dimensioned$', 'Duplicate Definition'),
    (r'^line (\d+): overflow$', 'Overflow'),
    (r'^line (\d+): division by zero$', 'Division by zero'),
]


def our_error(stderr):
    for line in stderr.splitlines():
        # The console writes its messages from the program file's name on: "P001.BAS:40: out of DATA",
        # "P001.BAS: Syntax error in 40".
        line = re.sub(r'^.*?\.BAS:(\d+): ', r'line \1: ', line.strip(), flags=re.I)
        line = re.sub(r'^.*?\.BAS: ', '', line, flags=re.I)
        for pattern, name in OUR_MESSAGES:
            m = re.match(pattern, line)
            if m:
                return name, m.group(1)
    return None


def numbers_close(a, b):
    ta, tb = re.split(r'(-?[\d.]+(?:E[-+]\d+)?)', a), re.split(r'(-?[\d.]+(?:E[-+]\d+)?)', b)
    if len(ta) != len(tb):
        return False
    for i, (x, y) in enumerate(zip(ta, tb)):
        if x == y:
            continue
        if i % 2 == 0:
            return False
        try:
            fx, fy = float(x), float(y)
        except ValueError:
            return False
        if abs(fx - fy) > 1e-5 * max(abs(fx), abs(fy)):
            return False
    return True


def compare(ours, theirs):
    """'same', the name of the departure that explains the difference, or None."""
    out, err, status = ours
    mine = out.split('\n')
    classic = list(theirs)
    for lines in (mine, classic):
        while lines and lines[-1] == '':
            lines.pop()
    error = our_error(err)
    # The classic interpreter ends with "<message> in <line>" where the run stopped on an error.
    stopped = None
    if classic and re.match(r'^.* in \d+$', classic[-1]):
        m = re.match(r'^(.*) in (\d+)$', classic[-1])
        stopped = (m.group(1), m.group(2))
        classic.pop()
    if (error is None) != (stopped is None) and not (error and error[0] in ('Division by zero', 'Overflow')):
        return None
    if error and stopped and error != stopped:
        return None
    explained = 'same' if error is None or stopped else None
    if error and not stopped:
        # Ours stops at a division by zero or an overflow; the classic one says so and goes on.
        warning = error[0]
        if warning not in classic:
            return None
        classic = classic[:classic.index(warning)]
        explained = 'stops at division by zero or overflow'
    if mine == classic:
        return explained
    if len(mine) == len(classic) and all(numbers_close(a, b) for a, b in zip(mine, classic)):
        return 'double precision' if explained == 'same' else explained
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('ready')
    ap.add_argument('--programs', type=int, default=300)
    ap.add_argument('--seed', type=int, default=1978)
    ap.add_argument('--keep')
    args = ap.parse_args()
    if not shutil.which('pcbasic'):
        print('PC-BASIC is not installed (python3-pcbasic): skipped')
        return SKIP

    work = args.keep or tempfile.mkdtemp(prefix='pcbasic-diff-')
    os.makedirs(work, exist_ok=True)
    ready = os.path.join(work, 'ready')
    shutil.rmtree(ready, ignore_errors=True)
    shutil.copytree(os.path.abspath(args.ready), ready)
    for f in ('vokala.ini', 'ram.dat'):
        if os.path.exists(os.path.join(ready, f)):
            os.remove(os.path.join(ready, f))
    with open(os.path.join(ready, 'vokala.ini'), 'w') as f:
        f.write('[environment]\nlanguage=2000\n')
    folder = os.path.join(work, 'programs')
    os.makedirs(folder, exist_ok=True)

    cases = programs(args.programs, args.seed)
    names = []
    for i, (kind, source) in enumerate(cases):
        name = 'P%03d.BAS' % i
        with open(os.path.join(folder, name), 'w', newline='\r\n') as f:
            f.write(source)
        names.append(name)

    env_ours = dict(os.environ, ALSOFT_DRIVERS='null', LANG='en_US.UTF-8')
    os.environ.update(env_ours)
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        ours = list(pool.map(lambda n: run_ours(ready, os.path.join(folder, n)), names))
        batches = [names[i:i + 100] for i in range(0, len(names), 100)]
        theirs = {}
        for part in pool.map(lambda b: run_pcbasic(folder, b), batches):
            theirs.update(part)
    # A batch that PC-BASIC did not get through is run again on its own.
    missing = [n for n in names if n not in theirs]
    if missing:
        theirs.update(run_pcbasic(folder, missing))

    by_class, failures = {}, []
    for (kind, source), name, mine in zip(cases, names, ours):
        verdict = compare(mine, theirs.get(name, ['(no output)']))
        if verdict is None:
            failures.append((name, kind, source, mine, theirs.get(name)))
            verdict = 'unexplained'
        by_class[verdict] = by_class.get(verdict, 0) + 1

    kinds = {}
    for kind, _ in cases:
        kinds[kind] = kinds.get(kind, 0) + 1
    print('programs compared: %d (%s)' % (len(cases), ', '.join('%s %d' % kv for kv in kinds.items())))
    for verdict in sorted(by_class):
        print('  %-40s %d' % (verdict, by_class[verdict]))
    for name, kind, source, mine, classic in failures:
        print('\n--- %s (%s)\n%s--- ours (status %d):\n%s%s--- PC-BASIC:\n%s' % (
            name, kind, source, mine[2], mine[0], mine[1], '\n'.join(classic or [])))
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
