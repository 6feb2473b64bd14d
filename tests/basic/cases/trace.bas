' TRON prints the number of each line as it runs, in brackets; TROFF ends it. STOP ends the run with
' "Break in line N".
' expect: PRINT [30] [mode 1]
' expect: PRINT [40] [mode 1]
' expect: PRINT a
' expect: PRINT [50] [mode 1]
' expect: PRINT [30] [mode 1]
' expect: PRINT [40] [mode 1]
' expect: PRINT a
' expect: PRINT [50] [mode 1]
' expect: PRINT [60] [mode 1]
' expect: PRINT b
' expect: PRINT Break in line 80
10 n = 0
20 TRON
30 n = n + 1
40 PRINT "a"
50 IF n < 2 THEN 30
60 TROFF
70 PRINT "b"
80 STOP
90 PRINT "not"
