/* Program entry. DOS hands over with DS = ES = the program segment prefix. An appending virus
   may have run first and handed over with its own SS:SP and a dirty upper half of ESP, so
   everything is set up from CS alone. */
        .code16
        .section .text.start, "ax"
        .globl  _start
_start:
        /* Everything up to the first 32-bit register is plain 8086 code: on an older CPU the
           program says why it cannot run and ends, having touched no file and no vector.
           FLAGS bits 12-15 cannot be cleared on an 8086 or 80186 and cannot be set on an 80286
           in real mode; a 386 takes whatever is written. No interrupt while FLAGS hold the
           test values. */
        cli
        pushfw
        pushfw
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      old_cpu
        orw     $0xF000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0xF000, %ax
        jz      old_cpu
        popfw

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

old_cpu:
        sti
        movw    %cs, %ax
        addw    $DATA_PARA, %ax
        movw    %ax, %ds
        movw    $OldCpuMessage, %dx
        movb    $0x09, %ah              /* INT 21h AH=09h: write text up to '$' */
        int     $0x21
        movb    OldCpuExitCode, %al
        movb    $0x4C, %ah              /* INT 21h AH=4Ch: terminate */
        int     $0x21

        .globl  CodeDataSegment
CodeDataSegment:
        .word   0

        /* The same value where C++ code reaches it, through DS. */
        .data
        .globl  OurDataSegment
OurDataSegment:
        .word   0

        .section .note.GNU-stack, "", @progbits
