10 REM A quiz with INPUT: five sums, a point for each right answer.
20 RANDOMIZE: score = 0
30 PRINT "five questions. type the answer and press enter."
40 FOR q = 1 TO 5
50 a = INT(RND(1) * 10) + 1: b = INT(RND(1) * 10) + 1
60 PRINT "how much is "; a; " plus "; b; "?"
70 INPUT answer
80 IF answer = a + b THEN PRINT "right.": score = score + 1: SOUND 1, 150, 523, 659, 784: GOTO 100
90 PRINT "no, it is "; a + b; ".": BEEP
100 NEXT q
110 PRINT "you have "; score; " points out of 5."
120 INPUT "your name"; n$
130 IF n$ = "" THEN n$ = "friend"
140 PRINT "goodbye, "; n$; "."
