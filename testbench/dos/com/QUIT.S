/* QUIT.COM: has DOS write every buffer back (INT 21h AH=0Dh), then ends QEMU through its
   isa-debug-exit device at port F4h: the exit status is AL*2+1, here 1. */
        .code16
        .text
        movb    $0x0D, %ah
        int     $0x21
        movb    $0x00, %al
        outb    %al, $0xF4
        int     $0x20                   /* only without the device */
