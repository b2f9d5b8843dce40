/* The run-time's interrupt handlers. None trusts the interrupted program's registers: each
   takes our data segment from a word in the code segment. */
        .code16
        .text

/* INT 24h, DOS critical error: never ask the user. Note the error number (DI low byte) and
   answer "fail", so that the DOS call that met the error fails (error 83). */
        .globl  Int24Handler
Int24Handler:
        pushw   %ds
        pushw   %ax
        movw    %cs:CodeDataSegment, %ax
        movw    %ax, %ds
        movw    %di, %ax
        movb    %al, CriticalErrorNumber
        popw    %ax
        popw    %ds
        movb    $3, %al
        iret

/* INT 23h (DOS break), INT 00h (divide error), INT 3Fh: end the program at once, on a fresh
   stack of our own, through RuntimeHandlerExit with the vector in BL (it picks the exit code). */
        .globl  Int23Handler
Int23Handler:
        movb    $0x23, %bl
        jmp     HandlerExit

        .globl  Int00Handler
Int00Handler:
        movb    $0x00, %bl
        jmp     HandlerExit

        .globl  Int3FHandler
Int3FHandler:
        movb    $0x3F, %bl

HandlerExit:
        cli
        movw    %cs:CodeDataSegment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $STACK_TOP, %esp
        sti
        cld
        movzbl  %bl, %ebx
        pushl   %ebx
        calll   RuntimeHandlerExit      /* never returns */

        .section .note.GNU-stack, "", @progbits
