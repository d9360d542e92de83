/*
 * Builds the XML request of an NF-e event, sends it and reads the answer. Executa has
 * MontaXMLEvento write the text, passes it to the library through ChamaBiblioteca, takes the
 * protocol, time and documents from the raw answer and then stores a copy on disk. MontaXMLEvento
 * chooses a branch by TipoEvento; shared lambdas write the header and the repeated groups and
 * leave elements open for the branch to fill. What is still open at the end is closed by Fim, so
 * the balance of Abre and Fecha in a branch decides where its elements land.
 */
#include "fiscal/services/Evento.h"

#include "app/GravacaoArquivo.h"
#include "app/Texto.h"
#include "fiscal/xml/XMLDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QXmlStreamWriter>

namespace {

const QString NS_NFE = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// Goes into the versao of envEvento, evento and detEvento and into verEvento, so the four always
// agree.
const QString VERSAO = QStringLiteral("@Versao@");
const QString VER_APLIC = QStringLiteral("2.11");

const char* const COND_USO_CCE =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 "
    "e pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, "
    "aliquota, diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados "
    "cadastrais que implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// Holds accented letters, so it is read with fromUtf8; QLatin1String, enough for the plain ASCII
// text above, would garble it.
const char* const COND_USO_ATOR =
    "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo CNPJ/CPF deste "
    "evento a autorizar os transportadores subcontratados ou redespachados a terem acesso ao download da NF-e";

// QString::number ignores the system locale, so the decimal mark is a point: 1234.5 gives
// "1234.50".
QString Valor(double d) { return QString::number(d, 'f', 2); }
QString Quantidade(double d) { return QString::number(d, 'f', 4); }
// Carries no offset; the callers that need one append the result of SufixoFuso.
QString DataHora(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")); }
QString Data(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd")); }
QString DoisDigitos(int i) { return QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')); }

QString Descricao(const QString& sTipo)
{
  static const QHash<QString, QString> mapa{
      {QStringLiteral("110110"), QStringLiteral("Carta de Correcao")},
      {QStringLiteral("210200"), QStringLiteral("Confirmacao da Operacao")},
      {QStringLiteral("210210"), QStringLiteral("Ciencia da Operacao")},
      {QStringLiteral("210220"), QStringLiteral("Desconhecimento da Operacao")},
      {QStringLiteral("210240"), QStringLiteral("Operacao nao Realizada")},
      {QStringLiteral("110111"), QStringLiteral("Cancelamento")},
      {QStringLiteral("110140"), QStringLiteral("EPEC")},
      {QStringLiteral("110751"), QStringLiteral("Cancelamento Conciliação Financeira")},
  };
  // A type outside the map gives an empty string, and the last branch of MontaXMLEvento then
  // writes an empty descEvento.
  return mapa.value(sTipo);
}

// The writer of one request: elements with their text, escaped by the writer.
class TEscritor
{
public:
  // The writer keeps a pointer to the string, so the string must outlive this object.
  explicit TEscritor(QString& s) : w(&s) {}
  void Abre(const QString& sNome) { w.writeStartElement(sNome); }
  // Valid only straight after Abre, before the element receives text or a child.
  void Atributo(const QString& sNome, const QString& sValor) { w.writeAttribute(sNome, sValor); }
  void Namespace(const QString& sNs) { w.writeDefaultNamespace(sNs); }
  void Fecha() { w.writeEndElement(); }
  void Elemento(const QString& sNome, const QString& sValor) { w.writeTextElement(sNome, sValor); }
  // A group with the attribute nItem.
  void AbreItem(const QString& sNome, const QString& sItem)
  {
    Abre(sNome);
    Atributo(QStringLiteral("nItem"), sItem);
  }
  void Fim() { w.writeEndDocument(); }

private:
  QXmlStreamWriter w;
};

} // namespace

// Qt counts seconds east of UTC; the result is minutes west of it. An offset of -10800 seconds
// gives 180. Daylight saving in force now is included.
int TEvento::FusoHorarioSistema() { return -QDateTime::currentDateTime().offsetFromUtc() / 60; }

// Fewer than 12 characters are taken as a CPF of 11 digits, the rest as a CNPJ of 14. Missing
// digits are zeros on the left: 10 characters gain one zero, 12 gain two. Longer values are cut at
// 14, and an empty one becomes eleven zeros.
QString TEvento::CpfOuCnpj(const QString& sValor)
{
  const int iTamanho = sValor.size() < 12 ? 11 : 14;
  const QString s = sValor.left(iTamanho);
  return QString(iTamanho - s.size(), QChar(u'0')) + s;
}

// A positive FusoLocal wins; otherwise the FusoHorarioLocal callback is asked, if one is set.
QString TEvento::SufixoFuso() const
{
  const int iFuso = FusoLocal > 0 ? FusoLocal : (FusoHorarioLocal ? FusoHorarioLocal() : 0);
  // Values from 60 up are minutes, those from 1 to 5 are hours: 180 and 3 both give "-03:00". The
  // division is printed without trailing zeros, so 180 / 60.0 comes out as 3.
  if (iFuso >= 60)
    return QStringLiteral("-0") + QString::number(iFuso / 60.0) + QStringLiteral(":00");
  if (iFuso >= 1 && iFuso <= 5)
    return QStringLiteral("-0%1:00").arg(iFuso);
  // Zero, a negative value or one from 6 to 59 gives no suffix, and the time is written without an
  // offset.
  return QString();
}

// An explicit OrgaoRecepcaoEve wins unless it is empty or "0". Otherwise the first two digits of
// the key are the fallback for a state code that is not set.
QString TEvento::OrgaoRecepcao() const
{
  if (!OrgaoRecepcaoEve.isEmpty() && OrgaoRecepcaoEve != u"0")
    return OrgaoRecepcaoEve;
  QString sOrgao = ChaveNfe.left(2);
  // Tested before the national rule, so a cancellation goes to the state code and not to 91. With
  // FCodigoUF 42, type 110111 gives "42" while 110110 gives "91".
  if (TipoEvento == u"110111") {
    if (FCodigoUF > 0)
      sOrgao = QString::number(FCodigoUF);
  } else if (UrlEvento.contains(sPbDominioAmbienteNacional) || FCodigoUF == 42) {
    sOrgao = QStringLiteral("91");
  } else if (FCodigoUF > 0) {
    sOrgao = QString::number(FCodigoUF);
  }
  return sOrgao;
}

// Elements come out in the order of the calls, so moving a call changes the document. The text has
// no XML declaration, since no start of document is written.
QString TEvento::MontaXMLEvento() const
{
  QString s;
  TEscritor w(s);
  // Taken once, so that dhEvento and dhEmi carry the same offset.
  const QString Z = SufixoFuso();
  const QString sTipo = TipoEvento;

  // Header H(s) of the event; sOrgao empty: the receiving organ of the rules.
  auto cabecalho = [&](int iSequencia, const QString& sOrgao = QString()) {
    w.Abre(QStringLiteral("infEvento"));
    // The sequence has two digits here but no padding in nSeqEvento: type 110110 with sequence 1
    // gives "ID110110", the key and "01", next to an nSeqEvento of "1".
    w.Atributo(QStringLiteral("Id"), QStringLiteral("ID") + sTipo + ChaveNfe + DoisDigitos(iSequencia));
    // A branch that passes its own organ skips OrgaoRecepcao altogether, OrgaoRecepcaoEve
    // included.
    w.Elemento(QStringLiteral("cOrgao"), sOrgao.isEmpty() ? OrgaoRecepcao() : sOrgao);
    w.Elemento(QStringLiteral("tpAmb"), QString::number(FAmbiente));
    w.Elemento(QStringLiteral("CNPJ"), FCnpj);
    w.Elemento(QStringLiteral("chNFe"), ChaveNfe);
    w.Elemento(QStringLiteral("dhEvento"), DataHora(DtHrRequisicao) + Z);
    w.Elemento(QStringLiteral("tpEvento"), sTipo);
    w.Elemento(QStringLiteral("nSeqEvento"), QString::number(iSequencia));
    w.Elemento(QStringLiteral("verEvento"), VERSAO);
    // Stays open on return, so that what the branch writes falls inside detEvento.
    w.Abre(QStringLiteral("detEvento"));
    w.Atributo(QStringLiteral("versao"), VERSAO);
  };
  // Header R(a) of the tax-reform events.
  auto cabecalhoReforma = [&](const char* sAutor) {
    cabecalho(Sequencia);
    // The description comes from the caller in MotivoOUCorrecao; the map in Descricao is not used
    // for these types.
    w.Elemento(QStringLiteral("descEvento"), MotivoOUCorrecao);
    w.Elemento(QStringLiteral("cOrgaoAutor"), QString::number(FCodigoUF));
    w.Elemento(QStringLiteral("tpAutor"), QLatin1String(sAutor));
    w.Elemento(QStringLiteral("verAplic"), VER_APLIC);
  };
  // Splits at the same length as TEvento::CpfOuCnpj but does not pad: the document is written as
  // it was given.
  auto cpfOuCnpj = [&](const QString& sDocumento) {
    w.Elemento(sDocumento.size() >= 12 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), sDocumento);
  };
  // Item group with the IBS and CBS values and its stock control (quantity and unit names).
  auto grupoEstoque = [&](const char* sGrupo, const char* sQuantidade, const char* sUnidade, bool bCreditos) {
    // This group is left open for the caller, which may add more to it and must close it; only
    // gControleEstoque is closed here.
    w.AbreItem(QLatin1String(sGrupo), Ordem);
    w.Elemento(QStringLiteral("vIBS"), Valor(vIBS));
    w.Elemento(QStringLiteral("vCBS"), Valor(vCBS));
    w.Abre(QStringLiteral("gControleEstoque"));
    w.Elemento(QLatin1String(sQuantidade), Quantidade(vQUANTIDADE));
    w.Elemento(QLatin1String(sUnidade), Unidade);
    // These repeat the names vIBS and vCBS but sit inside gControleEstoque and take the credit
    // values, not those written above.
    if (bCreditos) {
      w.Elemento(QStringLiteral("vIBS"), Valor(vCRED_IBS));
      w.Elemento(QStringLiteral("vCBS"), Valor(vCRED_CBS));
    }
    w.Fecha();
  };

  w.Abre(QStringLiteral("envEvento"));
  // Declared on envEvento alone; the elements below are written without a prefix and inherit it.
  w.Namespace(NS_NFE);
  w.Atributo(QStringLiteral("versao"), VERSAO);
  // Lote is rounded to a whole number and filled to 15 digits: 42 becomes "000000000000042".
  w.Elemento(QStringLiteral("idLote"), QStringLiteral("%1").arg(qRound64(Lote), 15, 10, QChar(u'0')));
  w.Abre(QStringLiteral("evento"));
  w.Atributo(QStringLiteral("versao"), VERSAO);

  if (sTipo == u"110110") {
    cabecalho(Sequencia);
    w.Elemento(QStringLiteral("descEvento"), QStringLiteral("Carta de Correcao"));
    QString sCorrecao = TrocaCaracteresEspeciais(MotivoOUCorrecao, QStringLiteral(",.:"));
    // A CR LF pair still present becomes one space; a lone LF is not touched here.
    sCorrecao.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    w.Elemento(QStringLiteral("xCorrecao"), sCorrecao);
    w.Elemento(QStringLiteral("xCondUso"), QLatin1String(COND_USO_CCE));
  } else if (sTipo == u"110111") {
    // The sequence is fixed at 1 whatever Sequencia holds, so the Id ends in "01".
    cabecalho(1);
    w.Elemento(QStringLiteral("descEvento"), Descricao(sTipo));
    w.Elemento(QStringLiteral("nProt"), Protocolo);
    w.Elemento(QStringLiteral("xJust"), TiraAcentos(MotivoOUCorrecao));
  } else if (sTipo == u"110001") {
    cabecalho(Sequencia);
    w.Elemento(QStringLiteral("descEvento"), QStringLiteral("Cancelamento de Evento"));
    w.Elemento(QStringLiteral("cOrgaoAutor"), QString::number(FCodigoUF));
    w.Elemento(QStringLiteral("verAplic"), VER_APLIC);
    // For this type MotivoOUCorrecao carries the value of tpEventoAut, not a reason in words.
    w.Elemento(QStringLiteral("tpEventoAut"), MotivoOUCorrecao);
    w.Elemento(QStringLiteral("nProtEvento"), Protocolo);
  } else if (sTipo == u"110140") {
    cabecalho(1, QStringLiteral("91"));
    w.Elemento(QStringLiteral("descEvento"), QStringLiteral("EPEC"));
    w.Elemento(QStringLiteral("cOrgaoAutor"), ChaveNfe.left(2));
    w.Elemento(QStringLiteral("tpAutor"), QStringLiteral("1"));
    w.Elemento(QStringLiteral("verAplic"), VER_APLIC);
    w.Elemento(QStringLiteral("dhEmi"), DataHora(DhEmissao) + Z);
    w.Elemento(QStringLiteral("tpNF"), QString::number(TipoNota));
    w.Elemento(QStringLiteral("IE"), IEEmitente);
    w.Abre(QStringLiteral("dest"));
    w.Elemento(QStringLiteral("UF"), UF);
    cpfOuCnpj(FCpfCnpj);
    // An empty value would still produce an empty IE element, so the call is skipped.
    if (!IECliente.isEmpty())
      w.Elemento(QStringLiteral("IE"), IECliente);
    // The totals belong inside dest, which is closed only after them.
    w.Elemento(QStringLiteral("vNF"), Valor(vNF));
    w.Elemento(QStringLiteral("vICMS"), Valor(vICMS));
    w.Elemento(QStringLiteral("vST"), Valor(vST));
    w.Fecha();
  } else if (sTipo == u"110150") {
    bool bInteiro = false;
    // Checked before the header is written. The number serves only the xCondUso test below;
    // tpAutorizacao is written from the original text.
    const int iAutorizacao = TpAutorizacao.trimmed().toInt(&bInteiro);
    if (!bInteiro)
      throw EServicoFiscal(QStringLiteral("'%1' is not a valid integer value").arg(TpAutorizacao));
    cabecalho(1, QStringLiteral("91"));
    w.Elemento(QStringLiteral("descEvento"), QStringLiteral("Ator interessado na NF-e"));
    w.Elemento(QStringLiteral("cOrgaoAutor"), ChaveNfe.left(2));
    w.Elemento(QStringLiteral("tpAutor"), TipoNota != 0 ? QStringLiteral("2") : QStringLiteral("1"));
    w.Elemento(QStringLiteral("verAplic"), VER_APLIC);
    w.Abre(QStringLiteral("autXML"));
    cpfOuCnpj(FCpfCnpjAutorizado);
    w.Fecha();
    w.Elemento(QStringLiteral("tpAutorizacao"), TpAutorizacao);
    if (iAutorizacao != 0)
      w.Elemento(QStringLiteral("xCondUso"), QString::fromUtf8(COND_USO_ATOR));
  } else if (sTipo == u"110750") {
    cabecalho(Sequencia);
    w.Elemento(QStringLiteral("descEvento"), QStringLiteral("ECONF"));
    w.Elemento(QStringLiteral("verAplic"), VER_APLIC);
    w.Abre(QStringLiteral("detPag"));
    w.Elemento(QStringLiteral("indPag"), IndPag);
    w.Elemento(QStringLiteral("tPag"), TPag);
    if (TPag == u"99")
      w.Elemento(QStringLiteral("xPag"), QStringLiteral("OUTROS"));
    w.Elemento(QStringLiteral("vPag"), Valor(VPag));
    w.Elemento(QStringLiteral("dPag"), Data(DPag));
    // The loop writes the fields in the order of this table, so the order here is the order in
    // detPag. Empty fields leave no element.
    const std::pair<const char*, const QString*> lOpcionais[] = {
        {"CNPJPag", &CNPJPag}, {"UFPag", &UFPag},         {"CNPJIF", &CNPJIF},  {"tBand", &tBand},
        {"cAut", &cAut},       {"CNPJReceb", &CNPJReceb}, {"UFReceb", &UFReceb}};
    for (const auto& [sNome, pValor] : lOpcionais)
      if (!pValor->isEmpty())
        w.Elemento(QLatin1String(sNome), *pValor);
    w.Fecha();
  } else if (sTipo == u"110751") {
    cabecalho(Sequencia);
    w.Elemento(QStringLiteral("descEvento"), Descricao(sTipo));
    w.Elemento(QStringLiteral("verAplic"), VER_APLIC);
    w.Elemento(QStringLiteral("nProtEvento"), Protocolo);
  } else if (sTipo == u"111500") {
    cabecalho(Sequencia);
    w.Elemento(QStringLiteral("descEvento"), TiraAcentos(MotivoOUCorrecao));
    w.Elemento(QStringLiteral("nProt"), ProtAutNFe);
    w.Elemento(QStringLiteral("itemPedido"), QStringLiteral("1"));
    w.Elemento(QStringLiteral("numItem"), QStringLiteral("1"));
    w.Elemento(QStringLiteral("qtdeItem"), QStringLiteral("1"));
  } else if (sTipo == u"112110") {
    cabecalhoReforma("1");
    w.Elemento(QStringLiteral("indQuitacao"), QStringLiteral("1"));
  } else if (sTipo == u"112130") {
    cabecalhoReforma("1");
    grupoEstoque("gPerecimento", "qPerecimento", "uPerecimento", true);
    // Closes the item group that grupoEstoque left open; the other branches that call it do the
    // same.
    w.Fecha();
  } else if (sTipo == u"112140") {
    cabecalhoReforma("1");
    grupoEstoque("gItemNaoFornecido", "qNaoFornecida", "uNaoFornecida", false);
    w.Fecha();
  } else if (sTipo == u"112150") {
    cabecalhoReforma("1");
    // DPag, the payment date in type 110750, supplies the expected delivery date here.
    w.Elemento(QStringLiteral("dPrevEntrega"), Data(DPag));
  } else if (sTipo == u"211110") {
    cabecalhoReforma("2");
    w.AbreItem(QStringLiteral("gCredPres"), Ordem);
    w.Elemento(QStringLiteral("vBC"), Valor(vBC));
    // Both groups share cCredPres and differ in rate and value. A code of 1, a rate of 0.5 and a
    // value of 12.3 come out as "01", "0.5000" and "12.30".
    for (const auto& [sGrupo, dPercentual, dValor] :
         {std::tuple{"gIBS", pCRED_IBS, vCRED_IBS}, std::tuple{"gCBS", pCRED_CBS, vCRED_CBS}}) {
      w.Abre(QLatin1String(sGrupo));
      w.Elemento(QStringLiteral("cCredPres"), DoisDigitos(cCredPres));
      w.Elemento(QStringLiteral("pCredPres"), Quantidade(dPercentual));
      w.Elemento(QStringLiteral("vCredPres"), Valor(dValor));
      w.Fecha();
    }
    w.Fecha();
  } else if (sTipo == u"211120") {
    cabecalhoReforma("2");
    grupoEstoque("gConsumo", "qConsumo", "uConsumo", false);
    // gConsumo is still open, so this group falls inside it; the second Fecha below closes
    // gConsumo.
    w.Abre(QStringLiteral("DFeReferenciado"));
    w.Elemento(QStringLiteral("chaveAcesso"), QString());
    w.Elemento(QStringLiteral("nItem"), QString());
    w.Fecha();
    w.Fecha();
  } else if (sTipo == u"211124") {
    cabecalhoReforma("2");
    grupoEstoque("gPerecimento", "qPerecimento", "uPerecimento", false);
    w.Fecha();
  } else if (sTipo == u"211128") {
    cabecalhoReforma("2");
    // Unidade, a unit name in grupoEstoque, carries the acceptance indicator for this type and for
    // 212110 and 212120.
    w.Elemento(QStringLiteral("indAceitacao"), Unidade);
  } else if (sTipo == u"212110" || sTipo == u"212120") {
    cabecalhoReforma("8");
    w.Elemento(QStringLiteral("indAceitacao"), Unidade);
  } else if (sTipo == u"211130") {
    cabecalhoReforma("2");
    grupoEstoque("gImobilizacao", "qImobilizado", "uImobilizado", false);
    w.Fecha();
  } else if (sTipo == u"211150") {
    cabecalhoReforma("2");
    w.AbreItem(QStringLiteral("gCredito"), Ordem);
    w.Elemento(QStringLiteral("vCredIBS"), Valor(vCRED_IBS));
    w.Elemento(QStringLiteral("vCredCBS"), Valor(vCRED_CBS));
    w.Fecha();
  } else {
    // The recipient's manifestations and any other type.
    cabecalho(Sequencia);
    w.Elemento(QStringLiteral("descEvento"), Descricao(sTipo));
    // Type 210240 always gets xJust, even an empty one; 210220 gets it only when there is text,
    // and the other types of this branch never do.
    const QString sJustificativa = TiraAcentos(MotivoOUCorrecao);
    if (sTipo == u"210240" || (sTipo == u"210220" && !sJustificativa.isEmpty()))
      w.Elemento(QStringLiteral("xJust"), sJustificativa);
  }
  w.Fim(); // detEvento, infEvento, evento, envEvento
  return s;
}

bool TEvento::Executa()
{
  ChamaBiblioteca([this](ITrovDmsNfeCon& b, QString& sResposta) {
    // Built inside the callback, so the exception for a TpAutorizacao that is no number is raised
    // within ChamaBiblioteca, before EventoNfe is called.
    FXmlEnvioEvento = MontaXMLEvento();
    b.EventoNfe(sResposta, FVersao, FTipoServico, FUrlWebService, FAmbiente, FCodigoUF, UrlEvento, FSerialCertificado,
                FPathCertificado, FPasswordCertificado, FXmlEnvioEvento);
  });
  const QString A = RespostaBruta();
  FProtocoloEvento = Tag(A, "NfeProtocolo");
  FDtHrRecebimento = DataHoraResposta(Tag(A, "NfeDtHrProcessamento"));
  Danfe = RemoveCDATA(Tag(A, "NfceDanfe"));
  XmlCompactado = RemoveCDATA(Tag(A, "NfceXmlComp"));
  // Comes after the two assignments it takes as arguments.
  ObtemProtocolo(FProtocoloEvento, XmlCompactado);
  TrataRetorno();
  // Does not depend on what the answer says, but an exception in a step above means no copy.
  GuardaCopiaEnvio();
  return ResultadoPadrao();
}

void TEvento::GuardaCopiaEnvio() const
{
  // A copy for the dealership's records: an empty or unreadable text, or a folder that cannot
  // be made, is skipped.
  if (FXmlEnvio.trimmed().isEmpty())
    return;
  // Parsed only as a test that the text is readable; the file receives FXmlEnvio itself, not this
  // document.
  TXMLDocument doc;
  if (!doc.LoadFromXML(FXmlEnvio))
    return;
  const QString sPasta = sPbPastaTrabalho.isEmpty()
                             ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("work"))
                             : sPbPastaTrabalho;
  // mkpath also creates missing parent folders and succeeds when the folder is already there.
  if (!QDir().mkpath(sPasta))
    return;
  // The time goes down to the second; the random part, 000 to 699, tells apart most copies made
  // within the same second. A draw of 42 ends the name in "042-eve.xml".
  const QString sNome = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) +
                        QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(700), 3, 10, QChar(u'0')) +
                        QStringLiteral("-eve.xml");
  // Written whole or not at all; a copy the disk refuses is skipped as well (the event itself was
  // sent).
  SubstituiArquivo(QDir(sPasta).filePath(sNome), FXmlEnvio.toUtf8());
}
