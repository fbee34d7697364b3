#pragma once

// A file of the build machine pulled into the program's read-only data by
// the assembler, so that it travels with the program: defines the byte
// arrays `symbol` and `symbol_end` (one past the last byte, followed by a 0).
// path is a string literal, usually a definition made by CMake.
#define TVK_EMBED_FILE(symbol, path)                                                                                   \
    asm(".section .rodata\n"                                                                                           \
        ".global " #symbol "\n"                                                                                        \
        ".balign 16\n" #symbol ":\n"                                                                                   \
        ".incbin \"" path "\"\n"                                                                                       \
        ".global " #symbol "_end\n" #symbol "_end:\n"                                                                  \
        ".byte 0\n"                                                                                                    \
        ".previous\n");                                                                                                \
    extern "C" const unsigned char symbol[];                                                                           \
    extern "C" const unsigned char symbol##_end[];
