// The sample content of tests/data/sample_demo as an archive for a test,
// built with the tools of the build (kelc, tsbc, rpk).
#pragma once

#include "tool_run.h"

#include <cstdlib>
#include <string>

// OUT/tolvex.rpk and its loose ballast meshes of `ballast` segments, with
// `music` (a file, or "" for none) as the music; true on success.
inline bool MakeSampleArchive(const std::string& out, const std::string& music, int ballast)
{
    const std::string script = std::string(TOLVEX_TEST_DATA) + "/sample_demo/make_archive.sh";
    return std::system((Quote(script) + " " + Quote(TOLVEX_BIN_DIR) + " " + Quote(out) + " " + Quote(music) + " " +
                        std::to_string(ballast) + " >/dev/null")
                           .c_str()) == 0;
}

// OUT/tolvex.rpk packed again without the entry `name`; the scripts and the
// music keep their ".\" names. True on success.
inline bool RemoveFromSampleArchive(const std::string& out, const std::string& name)
{
    const std::string repack = "cd " + Quote(out) + " && " + Quote(BuiltTool("rpk")) +
                               " extract tolvex.rpk parts && rm " + Quote("parts/" + name) +
                               " && cd parts && args=() && for f in *; do case $f in *.TSB|*.it) " +
                               "args+=(\"$f=.\\\\$f\");; *) args+=(\"$f\");; esac; done && " + Quote(BuiltTool("rpk")) +
                               " pack ../tolvex.rpk \"${args[@]}\" && cd .. && rm -r parts";
    return std::system(("bash -c " + Quote(repack) + " >/dev/null 2>&1").c_str()) == 0;
}
