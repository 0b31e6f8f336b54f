// A shared library holding the fault the unwinding check looks for: an empty
// function (as GCC writes for the empty cold part of a split function) laid
// just before a real one. A linker that lets the empty one's description take
// the search table's entry at that address hides the real function.
asm(R"(
  .section .text.plovern_empty_part,"ax",@progbits
  .globl plovern_empty_part
  .type plovern_empty_part, @function
plovern_empty_part:
  .cfi_startproc
  .cfi_endproc
  .size plovern_empty_part, 0
  .section .text.plovern_real_function,"ax",@progbits
  .globl plovern_real_function
  .type plovern_real_function, @function
plovern_real_function:
  .cfi_startproc
  ret
  .cfi_endproc
  .size plovern_real_function, 1
  .text
)");
