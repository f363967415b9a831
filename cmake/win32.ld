/* The sections of argcon.exe and argbox.exe. Each section costs a header and the padding of its end
   to 512 bytes in the file, so there are only those that the protections and the loader need: code
   and constants together (read-only), the import tables (where the loader finds them by name), the
   writable state, then the resources and the relocations, which the loader also finds by name. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ : { *(.text) *(SORT(.text$*)) *(.rdata) *(SORT(.rdata$*)) }
  /* The import directory and its terminating entry, the lookup tables, the address table, the names. */
  .idata BLOCK(__section_alignment__) :
  {
    KEEP(SORT(*)(.idata$2)) KEEP(SORT(*)(.idata$3))
    LONG(0); LONG(0); LONG(0); LONG(0); LONG(0);
    KEEP(SORT(*)(.idata$4))
    __IAT_start__ = .; KEEP(SORT(*)(.idata$5)) __IAT_end__ = .;
    KEEP(SORT(*)(.idata$6)) KEEP(SORT(*)(.idata$7))
  }
  .data BLOCK(__section_alignment__) : { *(.data) }
  .bss BLOCK(__section_alignment__) : { *(.bss) *(COMMON) }
  .rsrc BLOCK(__section_alignment__) : { *(.rsrc) *(SORT(.rsrc$*)) }
  .reloc BLOCK(__section_alignment__) : { *(.reloc) }
  /DISCARD/ : { *(.drectve) *(.note.GNU-stack) }
}
