// contentcheck <Bundle>: prints every name the bundle uses that resolves nowhere, one a line, and
// exits 1 when there is any.
#include <cstdio>
#include <string>
#include <vector>

#include "Tools/ContentCheck/Lib/ContentCheck.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: contentcheck <bundle folder>\n");
        return 2;
    }
    const std::vector<qrn::contentcheck::UnresolvedName> unresolved = qrn::contentcheck::CheckBundle(argv[1]);
    for (const qrn::contentcheck::UnresolvedName& name : unresolved)
        std::printf("%s\n", qrn::contentcheck::Describe(name).c_str());
    if (!unresolved.empty()) {
        std::fprintf(stderr, "contentcheck: %zu unresolved names in %s\n", unresolved.size(), argv[1]);
        return 1;
    }
    std::printf("contentcheck: every name of %s resolves\n", argv[1]);
    return 0;
}
