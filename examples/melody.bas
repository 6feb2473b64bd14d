10 REM A melody from DATA: pairs of tone (hertz) and length (milliseconds), 0 0 ends it.
20 PRINT "ode to joy."
30 READ t, d: IF d = 0 THEN 80
40 IF t = 0 THEN SOUND 8, d, 0: GOTO 30
50 SOUND 8, d, t: GOTO 30
80 PRINT "again? press a key, escape ends."
90 k$ = INKEY$: IF k$ = "" THEN 90
100 IF k$ <> CHR$(27) THEN RESTORE: GOTO 30
110 END
200 DATA 659, 300, 659, 300, 698, 300, 784, 300, 784, 300, 698, 300, 659, 300, 587, 300
210 DATA 523, 300, 523, 300, 587, 300, 659, 300, 659, 450, 587, 150, 587, 600
220 DATA 0, 0
