/* What DEMO.EXE's link adds to the platform's linker script (platform/dos/dos.ld), read as an
   implicit script next to the objects. The self-check writes its protection record into the
   executable on disk, so the record must be file bytes where the platform's script puts the
   .data.guard_record section: an empty section would mean a program that cannot protect
   itself. */
ASSERT(GUARD_RECORD_END - GUARD_RECORD_START == 35, "protection record missing from the file image")
