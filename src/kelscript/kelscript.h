// kelscript.h: the compiled-script interpreter.
//
// A script (".TSB") is a straight-line list of instructions, each calling one
// engine command (script_commands.h) on the target scene and its current
// object, plus a data block of names and argument records (opcode_table.h
// gives the instruction set). RunScript reads it through GetRes, copies its
// code and data, releases the resource and runs the instructions from the
// first to the end instruction, asking the poll callback after every
// instruction whether to stop.
//
// A script is outside input. An instruction that runs past the end of the
// code, a data reference or record outside the data block, a string whose
// NUL is not inside the block, or an argument block that a message needs and
// the data does not hold, ends the program through FatalError with a message
// naming the script and the instruction's offset. Reaching the end of the
// code exactly counts as the end instruction.
#pragma once

#include <cstdint>

using ScriptPoll = int32_t (*)();

// 0 when the end instruction was reached, 1 when the poll callback stopped
// the script. A script that cannot be found is fatal.
int32_t RunScript(const char* path);
// As RunScript, on a compiled script held in memory (a script compiled in
// the program), named `name` in its reports.
int32_t RunScriptBytes(const char* name, const uint8_t* bytes, uint32_t size);

// The poll callback for every script run afterwards; null removes it.
void SetScriptPoll(ScriptPoll poll);

// Raised by the shell when the user quits during threaded loading: the
// interpreter stops the running script between two instructions, as the poll
// callback would (it looks at the flag after the poll), and a script started
// while the flag is up runs no instruction; RunScript returns 1 then. The
// flag stays up until RequestScriptStop (false). Any thread may call this.
void RequestScriptStop(bool stop);
