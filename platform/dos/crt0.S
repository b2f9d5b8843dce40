/* Program entry. DOS hands over with DS = ES = the program segment prefix. An appending virus
   may have run first and handed over with its own SS:SP and a dirty upper half of ESP, so
   everything is set up from CS alone. */
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        cli
        movw    %cs, %ax
        addw    $DATA_PARA, %ax
        movw    %ax, %ss
        movl    $STACK_TOP, %esp
        movw    %ax, %ds
        movw    %es, %bx                /* the PSP segment */
        movw    %ax, %es
        sti
        cld
        movw    %ax, %cs:CodeDataSegment
        movw    %ax, OurDataSegment

        /* DOS does not clear the memory behind the file image. */
        movw    $bss_start, %di
        movw    $bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        movzwl  %bx, %ebx
        pushl   %ebx
        calll   RuntimeStart            /* never returns */
1:      hlt
        jmp     1b

        .globl  CodeDataSegment
CodeDataSegment:
        .word   0

        /* The same value where C++ code reaches it, through DS. */
        .data
        .globl  OurDataSegment
OurDataSegment:
        .word   0

        .section .note.GNU-stack, "", @progbits
