// Dealership rules of the general module's cdsRevenda (the dealerships of one company): CNPJ
// checks, the defaults of a new dealership, the FlyChat fields, the change log, the single head
// office of the database and the copy of a master company's dealership settings to the same
// dealership of its destination companies.
#include "modules/geral/Geral.h"
#include "modules/geral/cadastros/Cadastros.h"
#include "modules/geral/cadastros/ColunasCopiaRevenda.h"

#include "app/Aplicacao.h"
#include "app/Texto.h"
#include "db/Conexao.h"

using namespace Cadastros;

namespace {

// These two name the log entry of a saved dealership: the key text joins the fields by "-", so
// dealership 2 of company 3 is logged under "3-2".
const QString Tabela = QStringLiteral("GER_REVENDA");
const QString Chaves = QStringLiteral("EMPRESA;REVENDA");

// The columns of the copy, passwords left out.
QStringList ColunasCopiadas()
{
  QStringList l;
  // The names go into the copy statement as they stand, so each entry of the table has to be a
  // real column of GER_REVENDA; one wrong name makes the whole statement fail, not just its
  // column.
  for (const TColunaCopiaRevenda& c : ColunasCopiaRevenda)
    if (!c.bSenha)
      l << QString::fromLatin1(c.sNome);
  return l;
}

} // namespace

// Limits the dataset to the signed-in company through its EMPRESA parameter. cdsEmpresa is opened
// and positioned here as well because cdsRevendaAfterInsert takes the company of a new row from
// its current row; when it is already open it stays on the row it has.
void TGeralCadastros::cdsRevendaBeforeOpen(TClientDataSet* DataSet)
{
  ReligaProvider(DataSet, pPvServidor, Qt::CaseSensitive);
  TClientDataSet* cdsEmpresa = Cds(QStringLiteral("cdsEmpresa"));
  if (!cdsEmpresa->Active()) {
    cdsEmpresa->Open();
    cdsEmpresa->Locate(QStringLiteral("EMPRESA"), pPvAplicacao->Empresa());
  }
  Parametro(DataSet, QStringLiteral("EMPRESA"), ftInteger).SetValue(pPvAplicacao->Empresa());
}

void TGeralCadastros::cdsRevendaAfterOpen(TClientDataSet* DataSet)
{
  // The part after the first ";" tells whether the punctuation is stored: 0 keeps it out of the
  // CNPJ field, so the value is digits alone, while 1 stores the colons of the two times below.
  DataSet->FieldByName(QStringLiteral("CNPJ"))->SetEditMask(QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_"));
  for (const char* sCampo : {"HORARIO_BLOQUEIO_INI", "HORARIO_BLOQUEIO_FIM"})
    DataSet->FieldByName(QString::fromLatin1(sCampo))->SetEditMask(QStringLiteral("!90:00:\\0\\0;1;_"));
}

// Prepares a new dealership from what the company already has. The CNPJ is prefilled with the root
// of dealership 1's, since cdsRevendaBeforePost refuses a root that differs from the stored ones;
// the user completes the rest.
void TGeralCadastros::cdsRevendaAfterInsert(TClientDataSet* DataSet)
{
  TClientDataSet* cdsEmpresa = Cds(QStringLiteral("cdsEmpresa"));
  const QVariant vEmpresa = cdsEmpresa->FieldByName(QStringLiteral("EMPRESA"))->Value();
  TClientDataSet* cdsAux = Cds(QStringLiteral("cdsAux"));
  // cdsAux is a shared dataset, so it is closed before its command changes, emptied of earlier
  // parameters and closed again once the CNPJ has been read.
  cdsAux->Close();
  cdsAux->SetCommandText(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = 1"));
  cdsAux->Params().Clear();
  cdsAux->Params().CreateParam(ftInteger, QStringLiteral("EMPRESA")).SetValue(vEmpresa);
  cdsAux->Open();
  const QString sCnpjMatriz = cdsAux->IsEmpty() ? QString() : cdsAux->FieldByName(QStringLiteral("CNPJ"))->AsString();
  cdsAux->Close();

  DataSet->FieldByName(QStringLiteral("CNPJ"))->SetAsString(pPvAplicacao->BuscaCnpjBase(sCnpjMatriz));
  DataSet->FieldByName(QStringLiteral("EMPRESA"))->SetValue(vEmpresa);
  DataSet->FieldByName(QStringLiteral("DTA_PROCESSAMENTO"))->SetValue(QDate::currentDate());
  for (const char* sCampo : {"DESC_ICMS", "SEPARAR_NOTAS_PECAS_ST", "BLOQ_VENDA_VEIC_NOVO_OS_INT",
                             "BLOQ_VENDA_VEIC_USADO_OS_INT", "CDCI_AUTOMATICO", "ESTPECAS_ST", "SOMA_FRETEPF_ICMRET"})
    DataSet->FieldByName(QString::fromLatin1(sCampo))->SetAsString(QStringLiteral("N"));
  for (const char* sCampo : {"PCT_IR", "PCT_IR_SERVICOS_GOVERNO", "PCT_ISSQN", "PCT_PIS", "PCT_COFINS", "MARGEM_LUCRO"})
    DataSet->FieldByName(QString::fromLatin1(sCampo))->SetAsFloat(0);
  // FindField gives null where the database has no such column, and the default is then skipped;
  // FieldByName is for the columns that have to exist.
  if (TField* f = DataSet->FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO")))
    f->SetAsString(QStringLiteral("S"));
}

// Checks the row before it is posted. Each refusal shows its message and throws
// EOperacaoCancelada, which stops the post and leaves the row in edit; the price stamp and the log
// entry come after the checks, so a refused row reaches neither.
void TGeralCadastros::cdsRevendaBeforePost(TClientDataSet* DataSet)
{
  const QString sCnpj = DataSet->FieldByName(QStringLiteral("CNPJ"))->AsString();
  if (!ValidaCNPJ(sCnpj)) {
    MensagemDlg(QStringLiteral("CNPJ informado não é válido."), mtWarning, mbOK);
    throw EOperacaoCancelada();
  }

  // One CNPJ root for every dealership of the company (the record's stored row included).
  const QString sRaiz = pPvAplicacao->BuscaCnpjBase(sCnpj);
  const TResultadoConsulta Cnpjs =
      pPvConexao->Consulta(QStringLiteral("select CNPJ from GER_REVENDA where EMPRESA = :EMPRESA and CNPJ is not null"),
                           {{QStringLiteral("EMPRESA"), DataSet->FieldByName(QStringLiteral("EMPRESA"))->Value()}});
  // The stored row of the record being edited takes part in the comparison, so even the lone
  // dealership of a company cannot move to another root. Blank CNPJs are passed over.
  for (qsizetype i = 0; i < Cnpjs.Quantidade(); ++i) {
    const QString sGuardado = Cnpjs.Texto(i, QStringLiteral("CNPJ"));
    if (!sGuardado.trimmed().isEmpty() && pPvAplicacao->BuscaCnpjBase(sGuardado) != sRaiz) {
      MensagemDlg(QStringLiteral("[Erro 2011] Parte inicial do CNPJ deve ser igual em todas as revendas cadastradas."),
                  mtError, mbOK);
      throw EOperacaoCancelada();
    }
  }

  // FlyChat integration (columns of some databases only).
  const TField* fFlyChat = DataSet->FindField(QStringLiteral("USA_INTEGRACAO_FLYCHAT"));
  if (fFlyChat && fFlyChat->AsString() == u"S") {
    auto vazio = [DataSet](const char* s) {
      return DataSet->FieldByName(QString::fromLatin1(s))->AsString().isEmpty();
    };
    auto zero = [DataSet](const char* s) { return DataSet->FieldByName(QString::fromLatin1(s))->AsInteger() == 0; };
    // The missing fields are gathered first and told in one message, so that the user does not
    // meet them one post at a time.
    QString sFaltam;
    if (vazio("TIPO_TRANSACAO_FLYCHAT"))
      sFaltam += QStringLiteral("Tipos de Transação na aba FlyChats.\r\n");
    if (zero("USUARIO_FLYCHAT"))
      sFaltam += QStringLiteral("Usuário na aba FlyChats.\r\n");
    if (vazio("VENDEDORES_FLYCHAT"))
      sFaltam += QStringLiteral("Vendedores na aba FlyChats.\r\n");
    if (zero("DEPARTAMENTO_FLYCHAT"))
      sFaltam += QStringLiteral("Departamento na aba FlyChats.\r\n");
    if (!sFaltam.isEmpty()) {
      MensagemDlg(QStringLiteral("ATENÇÃO. É necessário informar os campos abaixo: \r\n") + sFaltam, mtWarning, mbOK);
      throw EOperacaoCancelada();
    }
  }

  // A new e-commerce coefficient or pricing setting reprices the integrated items.
  auto mudou = [DataSet](const char* s) {
    // An inserted row has no old value, so any filled field counts as changed. On an edit, 5 to
    // empty or empty to 5 differ in presence and return true at once; 5 to 6 is found by the text
    // comparison; 5 to 5 and empty to empty are no change.
    const TField* f = DataSet->FieldByName(QString::fromLatin1(s));
    const QVariant vAntigo = DataSet->State() == dsInsert ? QVariant() : f->OldValue();
    if (vAntigo.isValid() != !f->IsNull())
      return true;
    return vAntigo.isValid() && ValorComoTexto(vAntigo) != f->AsString();
  };
  if (mudou("COEF_PADRAO_VUDEDEDEDIDA") || mudou("PRECIFICACAO_VUDEDEDEDIDA"))
    MarcaAlteracaoPrecoEcommerce();

  LogCadastroBeforePost(DataSet, Tabela, Chaves);
}

// Follows up a posted dealership. cdsPadraoAfterPost comes before the state test because its
// outcome is what the test reads: dsBrowse means the row was saved, and only then are other rows
// of GER_REVENDA changed.
void TGeralCadastros::cdsRevendaAfterPost(TClientDataSet* DataSet)
{
  if (pPvAplicacao->Sistema() != u"NFE" && AtualizaRevendaZIR)
    AtualizaRevendaZIR(DataSet);
  Modulo().cdsPadraoAfterPost(DataSet);
  // A row the database refused is back in edit: neither the head office nor the settings of
  // the other companies follow a change that was not saved.
  if (DataSet->State() != dsBrowse)
    return;

  const int iEmpresa = DataSet->FieldByName(QStringLiteral("EMPRESA"))->AsInteger();
  const int iRevenda = DataSet->FieldByName(QStringLiteral("REVENDA"))->AsInteger();
  // One statement without a where clause visits the whole table: with company 1, dealership 2
  // posted as head office, that row gets "S" and all others, of any company, get "N". No moment is
  // left with two head offices or none.
  if (DataSet->FieldByName(QStringLiteral("EMPRESA_REVENDA_MATRIZ"))->AsString() == u"S")
    pPvConexao->ExecutaDML(QStringLiteral("update GER_REVENDA set EMPRESA_REVENDA_MATRIZ = case when EMPRESA = %1 "
                                          "and REVENDA = %2 then 'S' else 'N' end")
                               .arg(iEmpresa)
                               .arg(iRevenda));
  if (EmpresasDuplicacao)
    for (const int iDestino : EmpresasDuplicacao(iEmpresa))
      CopiaParametrosRevenda(iEmpresa, iRevenda, iDestino);
}

// Copies the columns of ColunasCopiadas with a single update in the dialect of the database. The
// destination row has to exist already: a company without that dealership number matches nothing
// and gets no new row.
void TGeralCadastros::CopiaParametrosRevenda(int iEmpresaOrigem, int iRevenda, int iEmpresaDestino)
{
  const QStringList lColunas = ColunasCopiadas();
  QStringList lPartes;
  QString sComando;
  const QString sTipo = pPvAplicacao->BancoDados();
  if (sTipo == u"ORACLE") {
    // An inline view may not hold two columns of the same name, so each column is selected twice
    // with its own suffix, X as X_d and X_o, and then set as X_d = X_o. Oracle accepts the update
    // only if the joined origin row is unique by key.
    QStringList lSelecao{QStringLiteral("d.EMPRESA EMPRESA_d"), QStringLiteral("d.REVENDA REVENDA_d"),
                         QStringLiteral("o.EMPRESA EMPRESA_o"), QStringLiteral("o.REVENDA REVENDA_o")};
    for (const QString& c : lColunas) {
      lSelecao << QStringLiteral("d.%1 %1_d").arg(c) << QStringLiteral("o.%1 %1_o").arg(c);
      lPartes << QStringLiteral("%1_d = %1_o").arg(c);
    }
    sComando = QStringLiteral("update (select %1 from GER_REVENDA d, GER_REVENDA o where o.EMPRESA = %2 and "
                              "o.REVENDA = %3 and d.EMPRESA = %4 and d.REVENDA = o.REVENDA) set %5")
                   .arg(lSelecao.join(QStringLiteral(", ")))
                   .arg(iEmpresaOrigem)
                   .arg(iRevenda)
                   .arg(iEmpresaDestino)
                   .arg(lPartes.join(QStringLiteral(", ")));
  } else if (sTipo == u"INTERBASE") {
    // Firebird has no UPDATE ... FROM: the same copy as a MERGE of the two rows.
    for (const QString& c : lColunas)
      lPartes << QStringLiteral("d.%1 = o.%1").arg(c);
    // The arg calls fill the lowest remaining marker in turn, so their order must follow the
    // numbering: origin company, dealership, destination company, column list.
    sComando = QStringLiteral("merge into GER_REVENDA d using (select * from GER_REVENDA where EMPRESA = %1 and "
                              "REVENDA = %2) o on (d.EMPRESA = %3 and d.REVENDA = o.REVENDA) "
                              "when matched then update set %4")
                   .arg(iEmpresaOrigem)
                   .arg(iRevenda)
                   .arg(iEmpresaDestino)
                   .arg(lPartes.join(QStringLiteral(", ")));
  } else {
    // Used for any other database type. The column on the left stays without a table name, as
    // PostgreSQL takes no qualifier on the target of a set.
    for (const QString& c : lColunas)
      lPartes << QStringLiteral("%1 = o.%1").arg(c);
    sComando = QStringLiteral("update GER_REVENDA set %1 from (select * from GER_REVENDA) as o where o.EMPRESA = %2 "
                              "and o.REVENDA = %3 and GER_REVENDA.EMPRESA = %4 and GER_REVENDA.REVENDA = o.REVENDA")
                   .arg(lPartes.join(QStringLiteral(", ")))
                   .arg(iEmpresaOrigem)
                   .arg(iRevenda)
                   .arg(iEmpresaDestino);
  }
  pPvConexao->ExecutaDML(sComando);
}
