/*
 * Turns a filter into SQL text with named values, runs it into a detached in-memory dataset, and
 * reads stored document texts in blocks. The SQL builders start from a fixed statement and append
 * a condition together with its value, so the names in sComando and the keys of lParametros stay
 * matched. AbreConsulta binds those values by name through the connection's shared cdsConsulta and
 * moves the rows out of it. TLeitorDocumentos works apart from this, with positional markers and
 * one of two prepared statements, chosen on each call by the kind of connection and whether a
 * transaction is open.
 */
#include "updater/BuscaNotas.h"

#include "db/ClientDataSet.h"
#include "db/ComandoPreparado.h"
#include "db/Conexao.h"
#include "db/SQLConnection.h"
#include "updater/ComandoPreparado.h"

#include <QSqlError>

#include <vector>

namespace {

// Keeps the order of the list, which Lista then numbers from 1.
template <typename T>
QVariantList Valores(const QList<T>& l)
{
  QVariantList lValores;
  for (const T& v : l)
    lValores.append(v);
  return lValores;
}

} // namespace

// sNome comes without the colon that sTexto carries. A name used twice in one statement would keep
// only the last value, since the map replaces it.
void TConsultaParametros::Condicao(const QString& sTexto, const QString& sNome, const QVariant& vValor)
{
  sComando += sTexto;
  lParametros.insert(sNome, vValor);
}

void TConsultaParametros::Lista(const QString& sTexto, const QString& sNome, const QVariantList& lValores)
{
  QStringList lNomes;
  // With sNome "REVENDA" and the values 3 and 5 the text gains " in (:REVENDA1, :REVENDA2)", with
  // REVENDA1 = 3 and REVENDA2 = 5. An empty list would leave " in ()", so callers test for that
  // first.
  for (qsizetype i = 0; i < lValores.size(); ++i) {
    const QString sParametro = sNome + QString::number(i + 1);
    lNomes.append(u':' + sParametro);
    lParametros.insert(sParametro, lValores[i]);
  }
  sComando += sTexto + QStringLiteral(" in (") + lNomes.join(QStringLiteral(", ")) + u')';
}

void TConsultaParametros::Periodo(const QString& sColuna, const QDate& dInicial, const QDate& dFinal,
                                  const QString& sSufixo)
{
  // The suffix keeps two periods of one statement apart; with equal names the second pair of dates
  // would replace the first. Both end dates belong to the period.
  const QString sInicial = QStringLiteral("DATA_INICIAL") + sSufixo;
  const QString sFinal = QStringLiteral("DATA_FINAL") + sSufixo;
  sComando += QStringLiteral(" and ") + sColuna + QStringLiteral(" between :") + sInicial + QStringLiteral(" and :") +
              sFinal;
  lParametros.insert(sInicial, dInicial);
  lParametros.insert(sFinal, dFinal);
}

QString ExpressaoCNPJChave(const QString& sBancoDados)
{
  // Oracle has no LEFT and RIGHT; the other kinds take the same text.
  if (sBancoDados.trimmed().toUpper() == u"ORACLE")
    return QStringLiteral("substr(FXR.CHAVE_NFE, 7, 14)");
  // The first 20 characters less the leading 6 leave characters 7 to 20, the same 14 that substr
  // takes above.
  return QStringLiteral("RIGHT(LEFT(FXR.CHAVE_NFE, 20), 14)");
}

QString ExpressaoCNPJEmissor(const QString& sBancoDados)
{
  // The kind is compared without regard to case or outer blanks, as in ExpressaoCNPJChave, so both
  // choose by the same rule.
  const QString sKind = sBancoDados.trimmed().toUpper();
  QString sNumero;
  if (sKind == u"ORACLE")
    sNumero = QStringLiteral("lpad(FXR.CNPJ_EMISSOR,14,'0')");
  // Firebird and DB2 have no REPLICATE and concatenate with "||": both pad with lpad.
  else if (sKind == u"INTERBASE" || sKind == u"DB2")
    sNumero = QStringLiteral("lpad(cast(FXR.CNPJ_EMISSOR as varchar(14)),14,'0')");
  else
    sNumero = QStringLiteral("RIGHT(REPLICATE('0', 14) + cast(FXR.CNPJ_EMISSOR as varchar(14)), 14)");
  // A null number stays null through the padding, and that is what lets coalesce fall back to the
  // key. A number 12345 becomes "00000000012345"; in the REPLICATE form, 14 zeros and 5 digits
  // make 19 characters, of which the right 14 are kept.
  return QStringLiteral("coalesce(") + sNumero + QStringLiteral(", ") + ExpressaoCNPJChave(sBancoDados) + u')';
}

TConsultaParametros SQLBuscaNotas(const TFiltroBusca& Filtro, const QString& sBancoDados)
{
  // Each document's invoice is found by its access key. The company and dealership are compared
  // as expressions: the primary key, which begins with them, is then no road into the headers.
  // Compared as plain columns, an engine that plans by index statistics never recomputed also
  // walks the primary key over every invoice of the dealership for each document.
  //
  // The rows keep what the grid shows and what names a document, not the document's text: a
  // search of many documents would hold every one of them (some 40 KB each) until its run ends.
  // The run reads the documents by their sequences (DocumentosArmazenados).
  TConsultaParametros c;
  // MAX makes the sub-select answer one name even when several clients share the CNPJ. The inner
  // joins drop a document without a matching invoice of status F, and a null CONHECIMENTO_FRETE
  // counts as 'N'.
  c.sComando = QStringLiteral("select FXR.SEQUENCIA, FXR.CHAVE_NFE, FXR.NUMERO_NOTA_FISCAL, FXR.SERIE_NOTA_FISCAL,"
                              " FXR.DTA_EMISSAO, FXR.CNPJ_EMISSOR,"
                              " (select MAX(FC.NOME) from FAT_PESSOA_JURIDICA PJ, FAT_CLIENTE FC"
                              " where PJ.CLIENTE = FC.CLIENTE AND PJ.CGC = ") +
               ExpressaoCNPJEmissor(sBancoDados) +
               QStringLiteral(") RAZAO_SOCIAL"
                              " from FAT_XMLNFE_RECEBIDO FXR"
                              " inner join FAT_MOVIMENTO_CAPA FMC on (FMC.NFE_CHAVE_ACESSO = FXR.CHAVE_NFE"
                              " and FMC.EMPRESA + 0 = :EMPRESA and FMC.REVENDA + 0 = :REVENDA and FMC.STATUS = 'F')"
                              " inner join FAT_TIPO_TRANSACAO TT on (FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO)"
                              " where FXR.SEQUENCIA > 0"
                              " and coalesce(FXR.CONHECIMENTO_FRETE,'N') = 'N'");
  c.lParametros.insert(QStringLiteral("EMPRESA"), Filtro.Empresa);
  c.lParametros.insert(QStringLiteral("REVENDA"), Filtro.Revenda);
  if (Filtro.iNumero > 0)
    c.Condicao(QStringLiteral(" and FXR.NUMERO_NOTA_FISCAL = :NUMERO"), QStringLiteral("NUMERO"), Filtro.iNumero);
  // The numeric CNPJ takes precedence. An alphanumeric one is looked for in the access key, and
  // only among rows whose numeric column is null.
  if (Filtro.CNPJ)
    c.Condicao(QStringLiteral(" and FXR.CNPJ_EMISSOR = :CNPJ"), QStringLiteral("CNPJ"), *Filtro.CNPJ);
  else if (!Filtro.CNPJAlfanumerico.isEmpty())
    c.Condicao(QStringLiteral(" and FXR.CNPJ_EMISSOR is null and ") + ExpressaoCNPJChave(sBancoDados) +
                   QStringLiteral(" = :CNPJ"),
               QStringLiteral("CNPJ"), Filtro.CNPJAlfanumerico);
  // A period with just one valid date sets no bound at all.
  if (Filtro.dInicial.isValid() && Filtro.dFinal.isValid())
    c.Periodo(QStringLiteral("FXR.DTA_EMISSAO"), Filtro.dInicial, Filtro.dFinal);
  if (Filtro.iSerie > 0)
    c.Condicao(QStringLiteral(" and FXR.SERIE_NOTA_FISCAL = :SERIE"), QStringLiteral("SERIE"), Filtro.iSerie);
  if (!Filtro.lTransacoes.isEmpty())
    c.Lista(QStringLiteral(" and TT.TIPO_TRANSACAO"), QStringLiteral("TRANSACAO"), Valores(Filtro.lTransacoes));
  return c;
}

TConsultaParametros SQLBuscaNotasServico(const TFiltroBusca& Filtro)
{
  TConsultaParametros c;
  // The left join keeps entries whose client is not found, with null client columns. A CNPJ
  // condition below removes them again, because null equals nothing.
  c.sComando = QStringLiteral("SELECT FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL, FMC.DTA_ENTRADA_SAIDA,"
                              " CAST(FC.CGCCPF AS VARCHAR(14)) CNPJ_CLIENTE, FC.NOME RAZAO_SOCIAL, FC.FISJUR,"
                              " FMC.EMPRESA, FMC.REVENDA, FMC.TIPO_TRANSACAO, FMC.CONTADOR"
                              " FROM FAT_MOVIMENTO_CAPA FMC"
                              " LEFT JOIN FAT_CLIENTE FC ON FC.CLIENTE = FMC.CLIENTE"
                              " WHERE FMC.EMPRESA = :EMPRESA");
  c.lParametros.insert(QStringLiteral("EMPRESA"), Filtro.Empresa);
  if (!Filtro.lRevendas.isEmpty())
    c.Lista(QStringLiteral(" and FMC.REVENDA"), QStringLiteral("REVENDA"), Valores(Filtro.lRevendas));
  if (!Filtro.lTransacoes.isEmpty())
    c.Lista(QStringLiteral(" and FMC.TIPO_TRANSACAO"), QStringLiteral("TRANSACAO"), Valores(Filtro.lTransacoes));
  if (Filtro.iNumero > 0)
    c.Condicao(QStringLiteral(" and FMC.NUMERO_NOTA_FISCAL = :NUMERO"), QStringLiteral("NUMERO"), Filtro.iNumero);
  // The series is bound as text here, as TChaveNota also holds it, while the search of stored
  // documents binds it as a number.
  if (Filtro.iSerie > 0)
    c.Condicao(QStringLiteral(" and FMC.SERIE_NOTA_FISCAL = :SERIE"), QStringLiteral("SERIE"),
               QString::number(Filtro.iSerie));
  if (Filtro.CNPJ)
    c.Condicao(QStringLiteral(" and FC.CGCCPF = :CNPJ"), QStringLiteral("CNPJ"), *Filtro.CNPJ);
  if (Filtro.dInicial.isValid() && Filtro.dFinal.isValid())
    c.Periodo(QStringLiteral("FMC.DTA_ENTRADA_SAIDA"), Filtro.dInicial, Filtro.dFinal);
  // Both periods bound the same column, so an entry must lie in their overlap: days 1 to 20 and 10
  // to 31 leave 10 to 20.
  if (Filtro.dInicialServicos.isValid() && Filtro.dFinalServicos.isValid())
    c.Periodo(QStringLiteral("FMC.DTA_ENTRADA_SAIDA"), Filtro.dInicialServicos, Filtro.dFinalServicos,
              QStringLiteral("_SERVICOS"));
  // The ordering closes the statement, so further conditions have to be appended before this line.
  c.sComando += QStringLiteral(" and FMC.VAL_ICMS > 0 ORDER BY FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL");
  return c;
}

TConsultaParametros SQLSelecionaNotasServico(const TFiltroServicos& Filtro)
{
  TConsultaParametros c;
  c.sComando =
      QStringLiteral("SELECT EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR,"
                     " VAL_BASE_ICMS, VAL_BASE_PIS, VAL_BASE_COFINS, VAL_ICMS, VAL_PIS, VAL_COFINS, VAL_ISENTO,"
                     " VAL_OUTROS_ICMS"
                     " FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = :EMPRESA");
  c.lParametros.insert(QStringLiteral("EMPRESA"), Filtro.Empresa);
  if (!Filtro.lRevendas.isEmpty())
    c.Lista(QStringLiteral(" and REVENDA"), QStringLiteral("REVENDA"), Valores(Filtro.lRevendas));
  if (!Filtro.lTransacoes.isEmpty())
    c.Lista(QStringLiteral(" and TIPO_TRANSACAO"), QStringLiteral("TRANSACAO"), Valores(Filtro.lTransacoes));
  // Unlike in the searches, the period is appended without a test, so the caller has to supply two
  // valid dates.
  c.Periodo(QStringLiteral("DTA_ENTRADA_SAIDA"), Filtro.dInicial, Filtro.dFinal);
  // With EMPRESA fixed by the condition, these columns complete the invoice key, so the rows come
  // in a definite order.
  c.sComando += QStringLiteral(" and VAL_ICMS > 0"
                               " ORDER BY REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR");
  return c;
}

// Only an EDatabaseError becomes nullptr; other exceptions pass through. psErro is written on
// failure alone, so it keeps its earlier content after a success.
std::unique_ptr<TClientDataSet> AbreConsulta(TdmConexao& con, const TConsultaParametros& Consulta, QString* psErro)
{
  TClientDataSet* cds = con.cdsConsulta;
  try {
    cds->Close();
    cds->SetCommandText(Consulta.sComando);
    // Parameters of the previous statement are cleared before those of the new text are fetched,
    // and only then are values set by name. The map's alphabetical order therefore does not
    // matter.
    cds->Params().Clear();
    cds->FetchParams();
    for (auto it = Consulta.lParametros.cbegin(); it != Consulta.lParametros.cend(); ++it)
      cds->Params().ParamByName(it.key()).SetValue(it.value());
    cds->Open();
  } catch (const EDatabaseError& e) {
    // The dataset is shared, so the failed statement's parameters are not left behind for the next
    // query.
    cds->Close();
    cds->Params().Clear();
    con.SetMensagemErro(e.Mensagem());
    if (psErro)
      *psErro = e.Mensagem();
    return nullptr;
  }
  auto pResultado = std::make_unique<TClientDataSet>();
  // The rows are kept while their run goes: without the room their reading left for more.
  TPacoteDados pacote = cds->ExtraiDados();
  pacote.vValores.shrink_to_fit();
  pResultado->SetData(std::move(pacote));
  cds->Params().Clear();
  return pResultado;
}

// qtPv takes its text from fbPv.Comando(), so fbPv must stay declared before qtPv in the class:
// members are initialised in declaration order.
TLeitorDocumentos::TLeitorDocumentos(TdmConexao& con)
    : conPv(con), fbPv(QStringLiteral("select SEQUENCIA, XML_NOTA from FAT_XMLNFE_RECEBIDO where SEQUENCIA in (") +
                           MarcadoresLista(iPorLeitura) + u')'),
      qtPv(fbPv.Comando())
{}

QHash<qint64, QString> TLeitorDocumentos::Le(const QList<qint64>& lSequencias)
{
  QHash<qint64, QString> hDocumentos;
  if (lSequencias.isEmpty())
    return hDocumentos;
  // vValores has exactly iPorLeitura places, and a longer list would write past its end.
  if (lSequencias.size() > iPorLeitura)
    throw EDatabaseError(QStringLiteral("Documentos demais numa leitura: %1.").arg(lSequencias.size()));
  // One statement for any number of them: the markers left over are nulls, which match no row.
  std::vector<QVariant> vValores(iPorLeitura, QVariant(QMetaType::fromType<qlonglong>()));
  // Three sequences fill the first 3 markers and leave 13 null.
  for (qsizetype i = 0; i < lSequencias.size(); ++i)
    vValores[size_t(i)] = lSequencias[i];
  TSQLConnection& con = *conPv.SQLConnection();
  // A transaction already open on the connection sends even Firebird down the general path below,
  // so the read takes part in that transaction.
  if (ConexaoFirebird(con) && !con.InTransaction()) {
    TTransacaoFirebird tr(con);
    tr.Inicia();
    fbPv.Executa(tr, vValores);
    try {
      while (fbPv.Proxima())
        hDocumentos.insert(fbPv.Valor(0).toLongLong(), fbPv.Valor(1).toString());
    } catch (const EDatabaseError& e) {
      con.FalhaComando(e.Mensagem(), fbPv.Comando(), vValores);
      throw;
    }
    // The commit comes after the last row is copied, since a Firebird cursor does not outlive its
    // transaction.
    tr.Comita();
    return hDocumentos;
  }
  QSqlQuery& q = qtPv.Executa(con, vValores);
  // Read as the searches read a text blob; a row or a text the driver could not read leaves its
  // error.
  TLeitorLinhas leitor(q);
  // The error is tested after each next() so that reading stops at the row following a failed
  // text; the last row's error is caught by the check after the loop.
  while (q.next() && !q.lastError().isValid())
    hDocumentos.insert(q.value(0).toLongLong(), leitor.Valor(q, 1).toString());
  // The error is copied before Libera, which acts on the statement that q refers to.
  const QSqlError erro = q.lastError();
  if (!con.InTransaction())
    qtPv.Libera();
  // Rows already read are discarded with the exception, so a caller never takes a partial result
  // for missing documents.
  if (erro.isValid()) {
    con.FalhaComando(TextoErroSQL(erro), qtPv.Comando(), vValores);
    throw EDatabaseError(TextoErroSQL(erro));
  }
  return hDocumentos;
}

void TLeitorDocumentos::Libera()
{
  // Both are released because Le may have used either one, depending on the connection's state at
  // each call.
  fbPv.Libera();
  qtPv.Libera();
}
