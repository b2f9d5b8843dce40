/* The one place where the program issues interrupts: IntCall(vector, in, out), see
   Registers.h. The vector is patched into the INT instruction; the jump after the patch
   empties the prefetch queue. */
        .code16
        .text
        .globl  IntCall
IntCall:
        movb    4(%esp), %al
        cmpb    %al, %cs:intcall_vector
        je      1f
        movb    %al, %cs:intcall_vector
        jmp     1f
1:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushl   28(%esp)                /* out */
        movl    28(%esp), %esi          /* in */
        movw    2(%si), %bx
        movw    4(%si), %cx
        movw    6(%si), %dx
        movw    10(%si), %di
        movw    12(%si), %bp
        movw    16(%si), %es
        movw    0(%si), %ax
        pushw   14(%si)
        pushw   8(%si)
        popw    %si
        popw    %ds
        .byte   0xCD
intcall_vector:
        .byte   0
        pushfw
        pushw   %ds
        pushw   %si
        movw    %cs:CodeDataSegment, %si
        movw    %si, %ds
        movzwl  %sp, %esp               /* a BIOS may leave the upper half dirty */
        movl    6(%esp), %esi           /* out */
        movw    %ax, 0(%si)
        movw    %bx, 2(%si)
        movw    %cx, 4(%si)
        movw    %dx, 6(%si)
        movw    %di, 10(%si)
        movw    %bp, 12(%si)
        movw    %es, 16(%si)
        popw    8(%si)
        popw    14(%si)
        popw    18(%si)
        addl    $4, %esp
        movw    %ds, %ax
        movw    %ax, %es
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        cld
        retl

        .section .note.GNU-stack, "", @progbits
