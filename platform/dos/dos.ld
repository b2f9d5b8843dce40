/* DEMO.EXE (linked as ELF so that unused sections can be dropped, then copied out as raw
   bytes by load address): a 32-byte MZ header that this script writes itself, then the code segment, then
   the data segment's initialised part. Small model: CS holds .text from offset 0; DS = SS
   holds read-only data, initialised data, zeroed data and the 16 KiB stack, from offset 0.
   The data segment lies DATA_PARA paragraphs behind the code segment, so the start-up code
   derives DS from CS and never from the SS:SP that the header gives. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

HEADER_SIZE = 32;
STACK_SIZE = 16384;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                        /* e_magic "MZ" */
    SHORT(FILE_SIZE % 512)               /* e_cblp */
    SHORT((FILE_SIZE + 511) / 512)       /* e_cp */
    SHORT(0)                             /* e_crlc: no relocations */
    SHORT(HEADER_SIZE / 16)              /* e_cparhdr */
    SHORT(EXTRA_PARAS)                   /* e_minalloc */
    SHORT(EXTRA_PARAS)                   /* e_maxalloc: leave the rest to the heap */
    SHORT(DATA_PARA)                     /* e_ss */
    SHORT(STACK_TOP)                     /* e_sp */
    SHORT(0)                             /* e_csum */
    SHORT(_start)                        /* e_ip */
    SHORT(0)                             /* e_cs */
    SHORT(0x1C)                          /* e_lfarlc */
    SHORT(0)                             /* e_ovno */
    . = HEADER_SIZE;
  }

  .text 0 : AT(HEADER_SIZE)
  {
    KEEP(*(.text.start))
    *(.text .text.*)
    . = ALIGN(16);
  }
  DATA_PARA = SIZEOF(.text) / 16;

  .data 0 : AT(HEADER_SIZE + SIZEOF(.text))
  {
    /* Written into the executable on disk at first start: it must be file bytes. DEMO.EXE
       checks that it is there (demo/demo.ld); other programs have none. The two marks beside
       it share the file's sectors with its bytes (exeguard/GuardRecord.cpp). */
    KEEP(*(.data.guard_mark_before))
    GUARD_RECORD_START = .;
    KEEP(*(.data.guard_record))
    GUARD_RECORD_END = .;
    KEEP(*(.data.guard_mark_after))
    *(.rodata .rodata.*)
    *(.data .data.*)
  }
  FILE_SIZE = HEADER_SIZE + SIZEOF(.text) + SIZEOF(.data);

  .bss ADDR(.data) + SIZEOF(.data) (NOLOAD) :
  {
    bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    bss_end = .;
    . = ALIGN(16);
    . = . + STACK_SIZE;
    STACK_TOP = .;
  }
  EXTRA_PARAS = (STACK_TOP - SIZEOF(.data) + 15) / 16;
  DATA_PARAS = STACK_TOP / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) *(.dtors*) }
}

ASSERT(SIZEOF(.text) <= 0x10000, "code segment over 64 KiB")
ASSERT(STACK_TOP <= 0xFFF0, "data segment (data, zeroed data, stack) over 64 KiB")
ASSERT(_start == 0, "entry must open the code segment")
