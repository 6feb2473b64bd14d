' RETURN goes back to just after its GOSUB, also in the middle of a line; RETURN closes the loops of the
' subroutine.
' expect: PRINT a
' expect: PRINT b
' expect: PRINT c
' expect: PRINT b
' expect: PRINT e
' expect: PRINT  1  2  3 k 4 
' expect: PRINT after
' expect: PRINT end
' expect: PRINT Break in line 420
10 PRINT "a": GOSUB 100: PRINT "c": GOSUB 100: PRINT "e"
20 GOSUB 200
30 GOSUB 400: PRINT "after"
40 GOTO 420
50 PRINT "never"
100 PRINT "b": RETURN
200 FOR k = 1 TO 3: GOSUB 300: NEXT k: PRINT "k"; k: RETURN
300 PRINT k;: RETURN
400 FOR q = 1 TO 10: IF q = 3 THEN RETURN
410 NEXT q
420 PRINT "end": STOP: PRINT "stopped"
