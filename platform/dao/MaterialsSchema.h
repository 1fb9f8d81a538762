#pragma once

#include <cstddef>
#include <string>

// The layout of a materials database, shared by the functions that make and
// fill one. Internal to the DAO stand-in.
namespace zrdao::detail {

enum class ColumnKind { Text, Real, Integer };

struct MaterialsColumn {
    const char* name;
    ColumnKind kind;
};

// The 21 columns of the Materials table, in table order.
inline constexpr MaterialsColumn kMaterialsColumns[] = {
    {"Alias", ColumnKind::Text},
    {"AvailablePressure", ColumnKind::Real},
    {"AvailablePressureUOM", ColumnKind::Text},
    {"AvailableTemperature", ColumnKind::Real},
    {"AvailableTemperatureUOM", ColumnKind::Text},
    {"CASCode", ColumnKind::Text},
    {"Class", ColumnKind::Text},
    {"Comments", ColumnKind::Text},
    {"CompanyCode", ColumnKind::Text},
    {"Cost", ColumnKind::Real},
    {"CostUOM", ColumnKind::Text},
    {"DataSource", ColumnKind::Text},
    {"Description", ColumnKind::Text},
    {"MaterialID", ColumnKind::Integer},
    {"MaterialName", ColumnKind::Text},
    {"MaterialTypeID", ColumnKind::Integer},
    {"MSDSCode", ColumnKind::Text},
    {"PurchasingCode", ColumnKind::Text},
    {"SafetyNote", ColumnKind::Text},
    {"SAPCode", ColumnKind::Text},
    {"WhoEntered", ColumnKind::Text},
};
inline constexpr std::size_t kMaterialsColumnCount =
    sizeof(kMaterialsColumns) / sizeof(kMaterialsColumns[0]);

// The SQL that lays out an empty materials database: the Materials table and
// the stored queries, in one script.
const std::string& materialsSchemaSql();

// The table that holds the password verifier, when a database has one.
inline constexpr const char* kVerifierTable = "PasswordVerifier";

}  // namespace zrdao::detail
