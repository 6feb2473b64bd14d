' RND: RND(1) and RND from 0 to below 1, RND(0) the last one again, RND(-n) and RANDOMIZE n start a
' sequence that the same n repeats.
' expect: PRINT yes yes yes yes
10 a = RND(1): b = RND(0)
20 x = RND(-3): y = RND(1): x2 = RND(-3): y2 = RND(1)
30 RANDOMIZE 7: p = RND: q = RND(1): RANDOMIZE 7: p2 = RND(1): q2 = RND(1)
40 IF a = b AND a >= 0 AND a < 1 THEN PRINT "yes ";
50 IF x = x2 AND y = y2 AND x <> y THEN PRINT "yes ";
60 IF p = p2 AND q = q2 AND p <> q THEN PRINT "yes ";
70 IF RND(0) = q2 THEN PRINT "yes"
