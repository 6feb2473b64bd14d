' ON e GOTO/GOSUB rounds e to the nearest; a value without a target goes on with the next statement, and one
' below 0 or past 255 stops the run.
' expect: PRINT none 0 
' expect: PRINT one
' expect: PRINT two
' expect: PRINT three
' expect: PRINT none 4 
' expect: PRINT y
' expect: PRINT back
' expect: PRINT none .4 
' expect: PRINT line 90: bad argument to ON
10 FOR i = 0 TO 4
20 ON i GOTO 40, 50, 60
30 PRINT "none"; i: GOTO 70
40 PRINT "one": GOTO 70
50 PRINT "two": GOTO 70
60 PRINT "three"
70 NEXT i
80 ON 1.5 GOSUB 100, 110: PRINT "back"
90 ON 0.4 GOSUB 100: PRINT "none"; 0.4: ON -1 GOSUB 100
100 PRINT "x": RETURN
110 PRINT "y": RETURN
