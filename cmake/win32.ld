/* The sections of argcon.exe and argbox.exe. Each section costs a header and the padding of its end
   to 512 bytes in the file, so the image has one section per kind of access: the code (execute,
   read), the writable state (read, write; its zeros not stored), and everything else that is only
   read: the constants, the import tables (the loader writes the address table itself, through the
   directory that points at it), the resources and the relocations.

   The linker finds the resources and the relocations only in sections of those names, and it would
   store the zeros of .bss inside .data, so these three are laid out right after the section that
   takes them in, not aligned to a section of their own; merge_sections.py then makes each such run
   one section. A section that starts a run is
   aligned with BLOCK(__section_alignment__); one that joins the run before it with ALIGN(4). */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ : { *(.text) *(SORT(.text$*)) }
  .data BLOCK(__section_alignment__) : { *(.data) }
  .bss ALIGN(4) : { *(.bss) *(COMMON) }
  /* The import directory is found by the symbols .idata$2 (its start) and .idata$4 (its end), the
     address table by .idata$5 and .idata$6, each an address relative to the image base. ld makes
     .rdata read-only by its name, whatever its inputs (the import tables come writable). */
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata) *(SORT(.rdata$*))
    ".idata$2" = ABSOLUTE(. - __image_base__);
    /* The import directory and its terminating entry, the lookup tables, the address table, the names. */
    KEEP(SORT(*)(.idata$2)) KEEP(SORT(*)(.idata$3))
    LONG(0); LONG(0); LONG(0); LONG(0); LONG(0);
    ".idata$4" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$4))
    ".idata$5" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$5))
    ".idata$6" = ABSOLUTE(. - __image_base__);
    KEEP(SORT(*)(.idata$6)) KEEP(SORT(*)(.idata$7))
  }
  .rsrc ALIGN(4) : { *(.rsrc) *(SORT(.rsrc$*)) }
  .reloc ALIGN(4) : { *(.reloc) }
  /DISCARD/ : { *(.drectve) *(.note.GNU-stack) }
}
