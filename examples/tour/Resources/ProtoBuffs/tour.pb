
‡

tour.prototour"k
Greeting
number (Rnumber
text (	Rtext
language (	Rlanguage
sent_at (RsentAtbproto3