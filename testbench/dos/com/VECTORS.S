/* VECTORS.COM: writes "VECTORS " and the whole interrupt vector table (256 far pointers, as
   hexadecimal bytes in memory order) as one line to the debug console port. */
        .code16
        .text
        movw    $0xE9, %dx
        movw    $title, %si
        movw    $8, %cx
0:      movb    %cs:(%si), %al
        outb    %al, %dx
        incw    %si
        loop    0b
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    $1024, %cx
1:      lodsb
        movb    %al, %ah
        shrb    $4, %al
        call    hex
        movb    %ah, %al
        andb    $0x0F, %al
        call    hex
        loop    1b
        popw    %ds
        movb    $0x0A, %al
        outb    %al, %dx
        ret
hex:    addb    $'0', %al
        cmpb    $'9', %al
        jbe     2f
        addb    $'A'-'9'-1, %al
2:      outb    %al, %dx
        ret
title:  .ascii  "VECTORS "
