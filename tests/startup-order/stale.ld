/* An order from before the C library's start-up code was traced, naming a part that no link has. */
SECTIONS
{
  .text.ordered :
  {
    *rcrt1.o(.text)
    *libc.a:no-such-part.o(.text)
  }
}
INSERT BEFORE .text;
