// The "orvane:" scheme handler of tests that run the sign-in in their own process: hands the return
// address to the single-sign-on return over the shared defaults of $XDG_CONFIG_HOME, as the running
// application does when the desktop passes it the address. Exit status 0 when the address was taken.
#include <cstdio>

#include "Components/Authentication/SingleSignOn/SingleSignOnURLSchemeHandler.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: SingleSignOnReturnHandler ADDRESS\n");
        return 2;
    }
    auto channel = SingleSignOnIPC::open();
    if (!channel) {
        std::fprintf(stderr, "the single-sign-on channel cannot be opened\n");
        return 3;
    }
    SingleSignOnURLSchemeHandler handler(*channel);
    return handler.handle(URLComponents::parse(argv[1])) ? 0 : 4;
}
