/*
 * Includes the class definitions once per test layout table, each inside the namespace that the
 * header declares for it.
 */
#include "tests/fiscal/xml/LayoutTeste.h"

namespace xmlteste {
#define XML_TABELA "tests/fiscal/xml/LayoutTeste.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA
} // namespace xmlteste

namespace xmlteste200 {
#define XML_TABELA "tests/fiscal/xml/LayoutTeste200.def"
#include "fiscal/xml/XMLTabelaClasses.h"
#undef XML_TABELA
} // namespace xmlteste200
