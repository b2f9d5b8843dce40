/* TELL.COM: writes its command tail and a line end to the debug console port of QEMU, where the
   FreeDOS bench reads it while the batch runs (which step starts, which exit code it left). */
        .code16
        .text
        movw    $0x81, %si              /* the tail's bytes in the PSP */
        movb    0x80, %cl               /* its length */
        xorb    %ch, %ch
        movw    $0xE9, %dx
        jcxz    2f
1:      lodsb
        outb    %al, %dx
        loop    1b
2:      movb    $0x0A, %al
        outb    %al, %dx
        ret                             /* to INT 20h at PSP:0000 */
