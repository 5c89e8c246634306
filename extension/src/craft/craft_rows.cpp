// The craft source file's method table: the farm and kitchen methods, registered after the
// signals. Their rows are listed with script::Rows in the craft files, like any family's.
#include "script/registration.hpp"

namespace tarvoln::script {
namespace {

const OrderedTable CRAFT_TABLE{2, MAIN_METHODS, METHOD_ORDER.size(), false};

}  // namespace
}  // namespace tarvoln::script
