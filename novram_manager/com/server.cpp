#include "platform/com/server.h"

#include "novram_manager/com/novram_manager.h"

#include <array>

namespace {

constexpr std::array<com::ClassEntry, 1> kClasses{{
    {CLSID_NovramManager, com::Create<NovramManager>, L"Tresko.NovramManager.1", L"Tresko.NovramManager",
     L"NovramManager Class", L"Apartment"},
}};

} // namespace

constinit const com::Server com::thisServer{.typeLibrary = LIBID_TRESKO_NOVRAM_CONFIGLib,
                                            .classes = kClasses};
