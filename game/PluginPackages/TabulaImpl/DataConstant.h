#pragma once

#include <string_view>

namespace TabulaImpl {

class DataConstant {
public:
    /// Address of the packaged asset that holds every data table (the name reads CONTAINE).
    static constexpr std::string_view SHEET_CONTAINE_SO_ADDRESS = "SheetContainer";
};

} // namespace TabulaImpl
