' IF: the rest of the line runs only when the condition holds; THEN n and GOTO n jump.
' expect: PRINT one
' expect: PRINT still
' expect: PRINT nested
' expect: PRINT bytes
' expect: PRINT unsigned
' expect: PRINT empty
10 a = 1
20 IF a = 1 THEN PRINT "one": PRINT "still"
30 IF a = 2 THEN PRINT "two": PRINT "not"
40 IF a THEN 60
50 PRINT "skipped"
60 IF a = 1 GOTO 80
70 PRINT "skipped"
80 IF a$ = "" THEN IF a > 0 THEN PRINT "nested"
90 IF "b" > "a" AND "B" < "a" AND "ab" < "b" THEN PRINT "bytes"
100 IF "č" > "z" THEN PRINT "unsigned"
110 IF x$ = "" AND x = 0 THEN PRINT "empty"
