/* An order from before the C library's start-up code was traced. */
SECTIONS
{
  .text.ordered :
  {
    *rcrt1.o(.text)
  }
}
INSERT BEFORE .text;
