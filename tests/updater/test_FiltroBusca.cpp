// The record of a search read from what the working form's fields show: the values, the refusals
// (each with the field the keyboard goes to, the first in Tab order), the equality of two records,
// the first field that differs and what the user is told then.

#include "updater/FiltroBusca.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Dealerships 1.1 and 1.2 exist; any other pair is told as the window's check tells it.
QString ConfereRevenda(int iEmpresa, int iRevenda)
{
  // The check handed to LeFiltroBusca: an empty answer accepts the pair, a text refuses it and
  // reaches the user unchanged. Of company 1, dealerships 1 and 2 pass; 1.5 gives "Empresa/Revenda
  // 1.5 não cadastrada.", which the refusals test expects word for word.
  return iEmpresa == 1 && (iRevenda == 1 || iRevenda == 2)
             ? QString()
             : QStringLiteral("Empresa/Revenda %1.%2 não cadastrada.").arg(iEmpresa).arg(iRevenda);
}

// Empty fields of a form signed in on 1.1.
TCamposFiltro Campos(TTipoItens Tipo)
{
  // Whatever is not set here keeps its default, so a case types just the fields it is about.
  TCamposFiltro c;
  c.Tipo = Tipo;
  c.iEmpresaConectada = 1;
  c.iRevendaConectada = 1;
  // An untouched mask is blanks between the separators, not an empty text. The reader has to take
  // it as no CNPJ, while "34.128.745/0001-__", typed in part, is refused.
  c.sCNPJ = QStringLiteral("  .   .   /    -  ");
  return c;
}

// The record expected when nothing but the dealership filters. The cases change it field by field,
// so a value the reader sets by mistake in some other field shows up as a difference.
TFiltroBusca Filtro(TTipoItens Tipo, int iEmpresa, int iRevenda)
{
  TFiltroBusca f;
  f.Tipo = Tipo;
  f.Empresa = iEmpresa;
  f.Revenda = iRevenda;
  return f;
}

// In ascending order, so d05 to d01 is an inverted period and d01 to d30 a valid one. At namespace
// scope the lambdas of the tables read them without a capture.
const QDate d01(2026, 11, 1);
const QDate d05(2026, 11, 5);
const QDate d30(2026, 11, 30);

// Fields typed, and the filter read: each value as the statements bind it (worked out by hand).
TEST(FiltroBusca, ValoresLidosDosCampos)
{
  // Each row pairs two edits: Digita types into the empty fields, Espera makes the matching change
  // to the expected record. A row with an empty Espera says that what was typed must not change
  // the filter.
  const struct
  {
    const char* sCaso;
    TTipoItens Tipo;
    std::function<void(TCamposFiltro&)> Digita;
    std::function<void(TFiltroBusca&)> Espera;
  } Casos[] = {
      {"vazios: a revenda conectada", tiPecas, [](TCamposFiltro&) {}, [](TFiltroBusca&) {}},
      {"empresa e revenda digitadas", tiVeiculos,
       [](TCamposFiltro& c) { c.sEmpresaRevenda = QStringLiteral(" 1 . 2 "); }, [](TFiltroBusca& f) { f.Revenda = 2; }},
      {"transações citadas", tiPecas, [](TCamposFiltro& c) { c.sTransacoes = QStringLiteral("'E01', 'E02',"); },
       [](TFiltroBusca& f) {
         // The quotes and the trailing comma are dropped: 'E01', 'E02', gives two codes, not a
         // third, empty one.
         f.lTransacoes = {QStringLiteral("E01"), QStringLiteral("E02")};
       }},
      // A set: the order typed and a code typed twice filter nothing.
      {"transações em outra ordem", tiPecas,
       [](TCamposFiltro& c) { c.sTransacoes = QStringLiteral("E02, E01, 'E02'"); },
       [](TFiltroBusca& f) {
         // Sorted and without repeats: E02, E01, 'E02' comes out as E01, E02. The quoted E02 and
         // the bare one are the same code.
         f.lTransacoes = {QStringLiteral("E01"), QStringLiteral("E02")};
       }},
      {"número e série", tiPecas,
       [](TCamposFiltro& c) {
         c.iNumero = 47605;
         c.iSerie = 2;
       },
       [](TFiltroBusca& f) {
         f.iNumero = 47605;
         f.iSerie = 2;
       }},
      // Its leading zero is no digit of the number the column holds.
      {"CNPJ de dígitos", tiPecas, [](TCamposFiltro& c) { c.sCNPJ = QStringLiteral("04.128.745/0001-52"); },
       [](TFiltroBusca& f) { f.CNPJ = 4128745000152; }},
      {"CNPJ alfanumérico do emitente", tiPecas,
       [](TCamposFiltro& c) { c.sCNPJ = QStringLiteral("12.abc.345/01de-35"); },
       [](TFiltroBusca& f) { f.CNPJAlfanumerico = QStringLiteral("12ABC34501DE35"); }},
      {"período", tiPecas,
       [](TCamposFiltro& c) {
         // Both bounds on the same day are a valid period of one day; a final date is refused when
         // it comes before the initial one.
         c.dInicial = d01;
         c.dFinal = d01;
       },
       [](TFiltroBusca& f) {
         f.dInicial = d01;
         f.dFinal = d01;
       }},
      // Services: the signed-in company's dealerships listed; "Empresa/Revenda" is no field of theirs.
      {"serviços", tiServicos,
       [](TCamposFiltro& c) {
         // This text is no company and dealership pair. On services it must be neither refused nor
         // read, so the case fails if the reader looks at the field.
         c.sEmpresaRevenda = QStringLiteral("lixo");
         c.sRevendas = QStringLiteral("1, 2");
         c.sTransacoes = QStringLiteral("S01");
         c.sCNPJ = QStringLiteral("00.000.000/0001-91");
       },
       [](TFiltroBusca& f) {
         // The expected record starts at dealership 1; on services that field is 0, because the
         // dealerships come from the list.
         f.Revenda = 0;
         f.lRevendas = {1, 2};
         f.lTransacoes = {QStringLiteral("S01")};
         // 00.000.000/0001-91 is the digits 00000000000191, which as a number is 191. The message
         // test takes the opposite way, from 191 back to the full mask.
         f.CNPJ = 191;
       }},
      // The services page's period and dealerships; the dealerships a set.
      {"período e revendas da página de serviços", tiServicos,
       [](TCamposFiltro& c) {
         c.dInicialServicos = d01;
         c.dFinalServicos = d05;
         c.sRevendas = QStringLiteral("2, 1,2");
       },
       [](TFiltroBusca& f) {
         f.Revenda = 0;
         f.dInicialServicos = d01;
         f.dFinalServicos = d05;
         // "2, 1,2" is read past its uneven blanks, sorted, and the second 2 dropped.
         f.lRevendas = {1, 2};
       }},
      // The services page's period is no filter of parts.
      {"período da página de serviços nas peças", tiPecas, [](TCamposFiltro& c) { c.dInicialServicos = d01; },
       [](TFiltroBusca&) {}},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    // Fresh fields for each case, so nothing typed for one is left for the next.
    TCamposFiltro campos = Campos(c.Tipo);
    c.Digita(campos);
    // 1.1 is the signed-in dealership of Campos: a blank "Empresa/Revenda" falls back on it, and a
    // row that expects another dealership overrides it.
    TFiltroBusca esperado = Filtro(c.Tipo, 1, 1);
    c.Espera(esperado);
    const TLeituraFiltro<TFiltroBusca> l = LeFiltroBusca(campos, ConfereRevenda);
    // An ASSERT, since the lines below dereference the filter; on failure it prints the refusal
    // the reader gave instead.
    ASSERT_TRUE(l.Filtro) << l.Recusa.sMensagem.toStdString();
    // The record's own equality comes first, and number, series and the search period are compared
    // nowhere else in this loop. It prints no values, so the comparisons after it show which of
    // the other fields went wrong.
    EXPECT_TRUE(*l.Filtro == esperado);
    EXPECT_EQ(l.Filtro->Revenda, esperado.Revenda);
    EXPECT_EQ(l.Filtro->lTransacoes, esperado.lTransacoes);
    EXPECT_EQ(l.Filtro->lRevendas, esperado.lRevendas);
    EXPECT_EQ(l.Filtro->dInicialServicos, esperado.dInicialServicos);
    EXPECT_EQ(l.Filtro->dFinalServicos, esperado.dFinalServicos);
    EXPECT_EQ(l.Filtro->CNPJ, esperado.CNPJ);
    // A CNPJ with letters has a field of its own: 12.abc.345/01de-35 loses its separators and
    // turns to capitals, 12ABC34501DE35, and the numeric CNPJ stays as it was.
    EXPECT_EQ(l.Filtro->CNPJAlfanumerico, esperado.CNPJAlfanumerico);
  }
}

// What the fields refuse, with the field that gets the keyboard: the first refused in Tab order.
TEST(FiltroBusca, Recusas)
{
  // The message quotes the text as typed. 1.2.1 has three parts, so it is refused for its form,
  // before there is any pair to look up.
  const QString sInvalida = QStringLiteral(
      "Empresa/Revenda inválida: 1.2.1. Informe a empresa e a revenda separadas por ponto (por exemplo, 1.1).");
  // The type changes the wording and the rule: the CNPJ is the issuer's on parts and the client's
  // on services. Letters pass for the issuer, as the test above shows, and are refused for the
  // client.
  const struct
  {
    const char* sCaso;
    TTipoItens Tipo;
    std::function<void(TCamposFiltro&)> Digita;
    TCampoFiltro Campo;
    QString sMensagem;
  } Casos[] = {
      {"empresa/revenda que não é par", tiPecas, [](TCamposFiltro& c) { c.sEmpresaRevenda = QStringLiteral("1.2.1"); },
       TCampoFiltro::EmpresaRevenda, sInvalida},
      {"revenda não cadastrada", tiPecas, [](TCamposFiltro& c) { c.sEmpresaRevenda = QStringLiteral("1.5"); },
       TCampoFiltro::EmpresaRevenda, QStringLiteral("Empresa/Revenda 1.5 não cadastrada.")},
      {"CNPJ digitado em parte", tiPecas, [](TCamposFiltro& c) { c.sCNPJ = QStringLiteral("34.128.745/0001-__"); },
       TCampoFiltro::CNPJ, QStringLiteral("CNPJ do emitente inválido.")},
      {"CNPJ do cliente em parte", tiServicos, [](TCamposFiltro& c) { c.sCNPJ = QStringLiteral("34.128.745/0001-__"); },
       TCampoFiltro::CNPJ, QStringLiteral("CNPJ do cliente inválido.")},
      {"CNPJ do cliente com letras", tiServicos,
       [](TCamposFiltro& c) { c.sCNPJ = QStringLiteral("12.ABC.345/01DE-35"); }, TCampoFiltro::CNPJ,
       QStringLiteral("CNPJ do cliente inválido.")},
      {"revendas que não são números", tiServicos, [](TCamposFiltro& c) { c.sRevendas = QStringLiteral("1, dois"); },
       TCampoFiltro::Revendas, QStringLiteral("Revendas inválidas: 1, dois")},
      // A bound typed alone is told, with the keyboard in the date that is missing.
      {"só a data inicial", tiPecas, [](TCamposFiltro& c) { c.dInicial = d05; }, TCampoFiltro::DataFinal,
       QStringLiteral("Período de Emissão incompleto: informe a data final.")},
      {"só a data final", tiPecas, [](TCamposFiltro& c) { c.dFinal = d05; }, TCampoFiltro::DataInicial,
       QStringLiteral("Período de Emissão incompleto: informe a data inicial.")},
      // On services two periods are titled "Período de Emissão": each is named for its place.
      {"só a data inicial, serviços", tiServicos, [](TCamposFiltro& c) { c.dInicial = d05; }, TCampoFiltro::DataFinal,
       QStringLiteral("Período de Emissão da Busca Notas incompleto: informe a data final.")},
      {"só a data final, serviços", tiServicos, [](TCamposFiltro& c) { c.dFinal = d05; }, TCampoFiltro::DataInicial,
       QStringLiteral("Período de Emissão da Busca Notas incompleto: informe a data inicial.")},
      {"período invertido, serviços", tiServicos,
       [](TCamposFiltro& c) {
         // Both dates are there, so the period is complete and it is their order that fails. The
         // keyboard goes to the final date, not to the initial one.
         c.dInicial = d05;
         c.dFinal = d01;
       },
       TCampoFiltro::DataFinal,
       QStringLiteral("A data final não pode ser anterior à data inicial no Período de Emissão da Busca Notas.")},
      {"período invertido", tiPecas,
       [](TCamposFiltro& c) {
         // The same dates on parts, where the message names no period because the search has just
         // one.
         c.dInicial = d05;
         c.dFinal = d01;
       },
       TCampoFiltro::DataFinal, QStringLiteral("A data final não pode ser anterior à data inicial.")},
      // The services page's own period, whole and in order, before its dealerships (Tab order).
      {"só a data inicial da página de serviços", tiServicos,
       [](TCamposFiltro& c) {
         // Two faults at once: the final date is missing and "dois" is no number. The expected
         // refusal is the date's, which proves the period is looked at before the list.
         c.dInicialServicos = d05;
         c.sRevendas = QStringLiteral("dois");
       },
       TCampoFiltro::DataFinalServicos,
       QStringLiteral("Período de Emissão dos Serviços incompleto: informe a data final.")},
      {"só a data final da página de serviços", tiServicos, [](TCamposFiltro& c) { c.dFinalServicos = d05; },
       TCampoFiltro::DataInicialServicos,
       QStringLiteral("Período de Emissão dos Serviços incompleto: informe a data inicial.")},
      {"período invertido da página de serviços", tiServicos,
       [](TCamposFiltro& c) {
         c.dInicialServicos = d05;
         c.dFinalServicos = d01;
       },
       TCampoFiltro::DataFinalServicos,
       QStringLiteral("A data final não pode ser anterior à data inicial no Período de Emissão dos Serviços.")},
      {"a primeira recusa na ordem do Tab", tiPecas,
       [](TCamposFiltro& c) {
         // Three fields are wrong here: the pair, the CNPJ and the period without its end. The
         // reader reports a single refusal, the pair's, and the other two would come up after it
         // is corrected.
         c.sEmpresaRevenda = QStringLiteral("1.2.1");
         c.sCNPJ = QStringLiteral("34.128.745/0001-__");
         c.dInicial = d05;
       },
       TCampoFiltro::EmpresaRevenda, sInvalida},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TCamposFiltro campos = Campos(c.Tipo);
    c.Digita(campos);
    const TLeituraFiltro<TFiltroBusca> l = LeFiltroBusca(campos, ConfereRevenda);
    // A refusal leaves no filter, so a caller cannot go on with a half-read record. Field and
    // message are then compared exactly, accents and punctuation included.
    EXPECT_FALSE(l.Filtro);
    EXPECT_EQ(l.Recusa.Campo, c.Campo);
    EXPECT_EQ(l.Recusa.sMensagem, c.sMensagem);
  }
}

// A services run without a search: the services page's period is required, whole and in order.
TEST(FiltroBusca, ServicosSemBusca)
{
  // The first row is read and the others are refused. A missing date gives the same message
  // whichever it is, and the field tells them apart; with both missing the keyboard goes to the
  // initial one.
  const struct
  {
    // A default QDate is null and stands for a date left blank.
    QDate dInicial, dFinal;
    const char* sRevendas;
    std::optional<TCampoFiltro> Campo; // nullopt: read
    const char* sMensagem;
  } Casos[] = {
      {d01, d30, "2,1,2", std::nullopt, ""},
      {QDate(), QDate(), "", TCampoFiltro::DataInicialServicos, "Datas devem ser preenchidas"},
      {d01, QDate(), "", TCampoFiltro::DataFinalServicos, "Datas devem ser preenchidas"},
      {QDate(), d30, "", TCampoFiltro::DataInicialServicos, "Datas devem ser preenchidas"},
      {d30, d01, "", TCampoFiltro::DataFinalServicos,
       "A data final não pode ser anterior à data inicial no Período de Emissão dos Serviços."},
      {d01, d30, "1;2", TCampoFiltro::Revendas, "Revendas inválidas: 1;2"},
  };
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sMensagem);
    TCamposFiltro campos = Campos(tiServicos);
    campos.dInicialServicos = c.dInicial;
    campos.dFinalServicos = c.dFinal;
    campos.sRevendas = QString::fromLatin1(c.sRevendas);
    // Typed out of order and with a repeat in every row, so the row that is read also proves the
    // sorting: S01, S02.
    campos.sTransacoes = QStringLiteral("S02,S01,S02");
    // The search tab's filters are no part of it.
    campos.dInicial = d05;
    // Takes no dealership check, unlike LeFiltroBusca. The fields also hold an initial date alone
    // in the search period, which the search would refuse as incomplete; here it must pass
    // unnoticed.
    const TLeituraFiltro<TFiltroServicos> l = LeFiltroServicos(campos);
    if (c.Campo) {
      EXPECT_FALSE(l.Filtro);
      EXPECT_EQ(l.Recusa.Campo, *c.Campo);
      // The table's messages are plain char text with accents, hence fromUtf8; Latin-1 would
      // garble "não".
      EXPECT_EQ(l.Recusa.sMensagem, QString::fromUtf8(c.sMensagem));
      continue;
    }
    ASSERT_TRUE(l.Filtro) << l.Recusa.sMensagem.toStdString();
    // Nothing on the page names a company: it is the one signed in, from iEmpresaConectada.
    EXPECT_EQ(l.Filtro->Empresa, 1);
    // Sets, as a search reads them.
    EXPECT_EQ(l.Filtro->lRevendas, (QList<int>{1, 2}));
    EXPECT_EQ(l.Filtro->lTransacoes, (QStringList{QStringLiteral("S01"), QStringLiteral("S02")}));
    // Fixed dates are enough, since the first row alone gets this far.
    EXPECT_EQ(l.Filtro->dInicial, d01);
    EXPECT_EQ(l.Filtro->dFinal, d30);
  }
}

// Each field changed after the search: the records differ, the field named is the one changed
// (the first in Tab order when several are), and the message shows both values as the field did.
TEST(FiltroBusca, PrimeiroCampoDiferenteEMensagem)
{
  // The search behind the listed notes. Its period is filled, so the date rows show one date
  // against another; the other filters are empty, and their rows show what an empty value looks
  // like in the message.
  TFiltroBusca listadas = Filtro(tiPecas, 1, 1);
  listadas.dInicial = d01;
  listadas.dFinal = d30;
  const struct
  {
    const char* sCaso;
    std::function<void(TFiltroBusca&)> Muda;
    TCampoFiltro Campo;
    // The text holds both values as a field displays them: an empty text, CNPJ or date reads "em
    // branco", an empty number reads 0. The CNPJ 4128745000152 gets back its leading zero and
    // mask, 04.128.745/0001-52.
    const char* sMensagem;
  } Casos[] = {
      {"tipo", [](TFiltroBusca& f) { f.Tipo = tiVeiculos; }, TCampoFiltro::Tipo,
       "As notas listadas foram buscadas com Tipo Peças, não Veículos: busque as notas novamente."},
      {"revenda", [](TFiltroBusca& f) { f.Revenda = 2; }, TCampoFiltro::EmpresaRevenda,
       "As notas listadas foram buscadas com Empresa/Revenda 1.1, não 1.2: busque as notas novamente."},
      {"transações", [](TFiltroBusca& f) { f.lTransacoes = {QStringLiteral("E02")}; }, TCampoFiltro::Transacoes,
       "As notas listadas foram buscadas com Transações de Entrada em branco, não E02: busque as notas novamente."},
      {"número", [](TFiltroBusca& f) { f.iNumero = 47605; }, TCampoFiltro::Numero,
       "As notas listadas foram buscadas com Número 0, não 47605: busque as notas novamente."},
      {"série", [](TFiltroBusca& f) { f.iSerie = 2; }, TCampoFiltro::Serie,
       "As notas listadas foram buscadas com Série 0, não 2: busque as notas novamente."},
      {"CNPJ", [](TFiltroBusca& f) { f.CNPJ = 4128745000152; }, TCampoFiltro::CNPJ,
       "As notas listadas foram buscadas com CNPJ do emitente em branco, não 04.128.745/0001-52: busque as notas "
       "novamente."},
      {"CNPJ alfanumérico", [](TFiltroBusca& f) { f.CNPJAlfanumerico = QStringLiteral("12ABC34501DE35"); },
       TCampoFiltro::CNPJ,
       "As notas listadas foram buscadas com CNPJ do emitente em branco, não 12.ABC.345/01DE-35: busque as notas "
       "novamente."},
      {"data inicial", [](TFiltroBusca& f) { f.dInicial = d05; }, TCampoFiltro::DataInicial,
       "As notas listadas foram buscadas com Data Inicial 01/11/2026, não 05/11/2026: busque as notas novamente."},
      {"data final", [](TFiltroBusca& f) { f.dFinal = d05; }, TCampoFiltro::DataFinal,
       "As notas listadas foram buscadas com Data Final 30/11/2026, não 05/11/2026: busque as notas novamente."},
      {"número e data final",
       [](TFiltroBusca& f) {
         // The final date is changed first on purpose: the number is still the one named, so the
         // order comes from the fields and not from the changes.
         f.dFinal = d05;
         f.iNumero = 1;
       },
       TCampoFiltro::Numero, "As notas listadas foram buscadas com Número 0, não 1: busque as notas novamente."},
  };
  // Equal records name no field. A caller has to test for this before it asks for a message about
  // a difference.
  EXPECT_EQ(PrimeiroCampoDiferente(listadas, listadas), std::nullopt);
  for (const auto& c : Casos) {
    SCOPED_TRACE(c.sCaso);
    TFiltroBusca atual = listadas;
    c.Muda(atual);
    // Equality and the first differing field have to agree. A new field compared by one and left
    // out of the other would give records that differ with nothing to name.
    EXPECT_FALSE(atual == listadas);
    EXPECT_EQ(PrimeiroCampoDiferente(listadas, atual), c.Campo);
    EXPECT_EQ(MensagemNotasDeOutraBusca(listadas, atual), QString::fromUtf8(c.sMensagem));
  }

  // Services: their dealerships, the period of their page, and the client's CNPJ.
  TFiltroBusca servicos = Filtro(tiServicos, 1, 0);
  // Dealership 0 with a list is how a search of services is read.
  servicos.lRevendas = {1};
  TFiltroBusca atual = servicos;
  atual.lRevendas = {2};
  EXPECT_EQ(PrimeiroCampoDiferente(servicos, atual), TCampoFiltro::Revendas);
  EXPECT_EQ(MensagemNotasDeOutraBusca(servicos, atual),
            QStringLiteral("As notas listadas foram buscadas com Revendas 1, não 2: busque as notas novamente."));
  // Back to the listed record before the next change, so that one difference at a time is tested.
  atual = servicos;
  atual.dInicialServicos = d05;
  atual.dFinalServicos = d05;
  EXPECT_EQ(PrimeiroCampoDiferente(servicos, atual), TCampoFiltro::DataInicialServicos);
  EXPECT_EQ(MensagemNotasDeOutraBusca(servicos, atual),
            QStringLiteral("As notas listadas foram buscadas com Data Inicial dos Serviços em branco, não 05/11/2026: "
                           "busque as notas novamente."));
  // With the initial date blank again on both sides, the final one is the first that differs.
  atual.dInicialServicos = QDate();
  EXPECT_EQ(PrimeiroCampoDiferente(servicos, atual), TCampoFiltro::DataFinalServicos);
  EXPECT_EQ(MensagemNotasDeOutraBusca(servicos, atual),
            QStringLiteral("As notas listadas foram buscadas com Data Final dos Serviços em branco, não 05/11/2026: "
                           "busque as notas novamente."));
  // The search tab's period, on services, is named for its tab.
  atual = servicos;
  // Both dates differ and the initial one is named; clearing it below brings out the final one.
  atual.dInicial = d01;
  atual.dFinal = d30;
  EXPECT_EQ(MensagemNotasDeOutraBusca(servicos, atual),
            QStringLiteral("As notas listadas foram buscadas com Data Inicial da Busca Notas em branco, não "
                           "01/11/2026: busque as notas novamente."));
  atual.dInicial = QDate();
  EXPECT_EQ(MensagemNotasDeOutraBusca(servicos, atual),
            QStringLiteral("As notas listadas foram buscadas com Data Final da Busca Notas em branco, não "
                           "30/11/2026: busque as notas novamente."));
  atual = servicos;
  // Nine digits and two labels come from the formatting: 191 is shown as 00.000.000/0001-91, and
  // the CNPJ is called the client's on services.
  atual.CNPJ = 191;
  EXPECT_EQ(MensagemNotasDeOutraBusca(servicos, atual),
            QStringLiteral("As notas listadas foram buscadas com CNPJ do cliente em branco, não 00.000.000/0001-91: "
                           "busque as notas novamente."));
}

} // namespace
