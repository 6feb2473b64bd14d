10 REM Key echo: says every key you press; Escape ends.
20 PRINT "press keys; escape ends."
30 k$ = INKEY$: IF k$ = "" THEN 30
40 IF k$ = CHR$(27) THEN 90
50 IF ASC(k$) < 32 THEN PRINT "key code "; ASC(k$): GOTO 30
60 CLICK 2: PRINT k$
70 GOTO 30
90 PRINT "bye.": BEEP
