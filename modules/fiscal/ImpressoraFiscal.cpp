// The fiscal printer's control file: checked against the printer's data and rebuilt when its
// counters show nothing was printed since the last Z reduction (see ServicosFiscais.h).
//
// The file, "Imp_" + the last four characters of the serial number + ".txt" in the desk's
// folder, holds three lines in the 8-bit code page with CR LF ends: the serial number and the
// grand total (18 digits, the two decimals included) transformed by Cript, and the
// application's registered MD5 code. Further lines are kept.

#include "modules/fiscal/ServicosFiscais.h"

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "app/MensagemCallback.h"
#include "db/Conexao.h"
#include "fiscal/services/NFeUtil.h"
#include "platform/Utilitarios.h"

#include <QFile>

namespace {

// The folder and the name are joined with no separator, so sPasta must already end in one. Only
// the last four characters of the serial number count: a serial ending in 1234 gives
// "Imp_1234.txt", and two printers with the same ending and the same folder would share one file.
QString ArquivoControle(const QString& sPasta, const QString& sSerie)
{
  return sPasta + QStringLiteral("Imp_") + sSerie.right(4) + QStringLiteral(".txt");
}

// The grand total as the file keeps it: two decimals, no separator, zeros on the left to 18.
QString TextoGrandeTotal(double dValor)
{
  // QString::number writes a point whatever the locale, so 1234.5 becomes "1234.50", then
  // "123450", then "000000000000123450". A text already longer than 18 characters is not cut.
  QString s = QString::number(dValor, 'f', 2);
  s.remove(u'.').remove(u',');
  return s.rightJustified(18, QChar(u'0'));
}

// Gives the file's lines without their line ends. A failed read is thrown as EServicoFiscal, so
// ImpressoraFiscalOK can end in an exception as well as in false.
QStringList LeLinhas(const QString& sArquivo)
{
  QByteArray baConteudo;
  QString sMotivo;
  if (!LeArquivo(sArquivo, LimiteControle, baConteudo, sMotivo))
    throw EServicoFiscal(QStringLiteral("Não foi possível abrir o arquivo [%1]: %2.").arg(sArquivo, sMotivo));
  // Latin-1 maps each byte to one character and back, so the text made by Cript keeps its bytes
  // when AtualizaVendaBrutaEcf writes it again with toLatin1.
  QString s = QString::fromLatin1(baConteudo);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Drops the one line end that closes the last line. Without this, split would add an empty line
  // at the end, and each rebuild would write it back and make the file longer.
  if (s.endsWith(u'\n'))
    s.chop(1);
  // Splitting an empty text would give a list holding one empty line; an empty list tells the
  // callers that there is no line at all.
  return s.isEmpty() ? QStringList() : s.split(u'\n');
}

// "%s" placeholders filled in order.
QString Preenche(QString sTexto, const QStringList& lValores)
{
  qsizetype iPos = 0;
  for (const QString& sValor : lValores) {
    // The search resumes after the value just inserted, so a "%s" inside a path or a serial number
    // is not taken for a placeholder. Values beyond the last placeholder are dropped.
    iPos = sTexto.indexOf(QStringLiteral("%s"), iPos);
    if (iPos < 0)
      break;
    sTexto.replace(iPos, 2, sValor);
    iPos += sValor.size();
  }
  return sTexto;
}

// The warning kind and the text travel as one string joined by SeparadorMensagem. Without a
// callback the warning is lost and the caller sees just the false result.
void Avisa(TDBXCallback* cb, const QString& sMensagem)
{
  if (cb)
    cb->Execute(QJsonValue(QStringLiteral("mtWarning") + SeparadorMensagem.toString() + sMensagem));
}

} // namespace

void TServicosFiscais::RetornaDadosUltimaRedZOrvane(const QString& Pimpressora, QString& PDataReducao,
                                                    QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                                    QString& PUltimaContadorCRO, QString& PUltimaVendaBruta)
{
  PUltimaContadorReducaoZ = PUltimaContadorCOO = PUltimaContadorCRO = PUltimaVendaBruta = QStringLiteral("0");
  const QVariantMap lChave{{QStringLiteral("EMPRESA"), aplPv.Empresa()},
                           {QStringLiteral("REVENDA"), aplPv.Revenda()},
                           {QStringLiteral("IMPRESSORA"), Pimpressora.trimmed()}};
  // An aggregate without group by returns a row even when nothing matches, so row 0 is read here
  // without the Vazio test that the second query needs.
  const QDate dReducao =
      conPv
          .Consulta(QStringLiteral(" select max(DTA_REDUCAO) DATA_REDZ from FAT_IMP_FISCAL_REDUCAOZ"
                                   " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and IMPRESSORA = :IMPRESSORA"),
                    lChave)
          .DataHora(0, QStringLiteral("DATA_REDZ"))
          .date();
  if (dReducao.isValid()) {
    QVariantMap lParametros = lChave;
    lParametros.insert(QStringLiteral("DATA"), dReducao);
    const TResultadoConsulta r =
        conPv.Consulta(QStringLiteral("select NUM_COO, CREDUCOES_Z, NUM_CRO, VENDA_BRUTA from FAT_IMP_FISCAL_REDUCAOZ"
                                      " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and IMPRESSORA = :IMPRESSORA"
                                      " and DTA_REDUCAO = :DATA"),
                       lParametros);
    if (!r.Vazio()) {
      PUltimaContadorReducaoZ = r.Texto(0, QStringLiteral("CREDUCOES_Z"));
      PUltimaContadorCOO = r.Texto(0, QStringLiteral("NUM_COO"));
      PUltimaVendaBruta = r.Texto(0, QStringLiteral("VENDA_BRUTA"));
      PUltimaContadorCRO = r.Texto(0, QStringLiteral("NUM_CRO"));
    }
  }
  // With no reduction the date is 30/12/1899, the zero of Delphi dates. ImpressoraFiscalOK parses
  // this text back with the same pattern, so the two must change together.
  PDataReducao = (dReducao.isValid() ? dReducao : QDate(1899, 12, 30)).toString(QStringLiteral("dd/MM/yyyy"));
}

// Decides whether a failed check may be cured by a rebuild. PConteudo is what the file holds on
// the line in question, and PSerieOuValor is "S" for the serial line or "V" for the total and MD5
// lines.
bool TServicosFiscais::PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                                const QString& PConteudo, const QString& PSerieOuValor,
                                                const QString& PImpressora)
{
  QString sData, sZ, sCOO, sCRO, sVendaBruta;
  RetornaDadosUltimaRedZOrvane(PImpressora, sData, sZ, sCOO, sCRO, sVendaBruta);
  // A printer CRO above that of the last stored reduction, say 3 against 2, allows the rebuild
  // even over a filled line. It holds for "V" alone, so a filled serial line is never replaced on
  // this ground.
  if (PContadorCRO > sCRO.toInt() && PSerieOuValor == u"V")
    return true;
  if (!PConteudo.isEmpty())
    return false;
  // Reached just for an empty line. All three values must agree with the last stored reduction;
  // for a printer without one, they must all be 0.
  return PContadorReducaoZ == sZ.toInt() && PContadorCRO == sCRO.toInt() &&
         QString::number(PVendaBruta) == QString::number(sVendaBruta.toDouble());
}

// Renews the first three lines in place and leaves those from the fourth on as they were. A serial
// line with content is kept, so callers must have compared it before.
void TServicosFiscais::AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF,
                                             double PGrandeTotal)
{
  const QString sArquivo = ArquivoControle(PPastaArqCriptECF, PSerieECF);
  QStringList lLinhas = LeLinhas(sArquivo);
  if (lLinhas.isEmpty())
    lLinhas.append(Utilitarios::Cript(PSerieECF));
  else if (lLinhas[0].isEmpty())
    lLinhas[0] = Utilitarios::Cript(PSerieECF);
  const QString sTotal = Utilitarios::Cript(TextoGrandeTotal(PGrandeTotal));
  // The serial step above leaves at least one line, so append puts the total at index 1. In the
  // same way the MD5 code then lands at index 2, which is why the steps keep this order.
  if (lLinhas.size() >= 2)
    lLinhas[1] = sTotal;
  else
    lLinhas.append(sTotal);
  if (lLinhas.size() >= 3)
    lLinhas[2] = aplPv.sPbCodigoMD5();
  else
    lLinhas.append(aplPv.sPbCodigoMD5());
  // The new file is written beside the old one and takes its place only when whole.
  QByteArray baTexto;
  for (const QString& sLinha : lLinhas)
    baTexto += sLinha.toLatin1() + "\r\n";
  // A failed replacement is thrown, so ImpressoraFiscalOK returns true after a rebuild only if the
  // new file is in place.
  if (QString sErro; !SubstituiArquivo(sArquivo, baTexto, &sErro))
    throw EServicoFiscal(sErro);
}

// Checks in order the registration, the file's existence, the serial, the total, the day's Z
// reduction and the MD5 code, stopping at the first failure. A mismatch in serial, total or MD5
// first tries a rebuild, and a successful one returns true at once, without running the checks
// that follow it.
bool TServicosFiscais::ImpressoraFiscalOK(const QString& PCaixa, TDBXCallback* cbPfMensagem)
{
  const TResultadoConsulta r = conPv.Consulta(
      QStringLiteral("select FC.PASTA_ARQ_CRIPTOGRF_ECF, coalesce(FIF.VAL_GRANDE_TOTAL_ECF, 0) as VAL_GRANDE_TOTAL_ECF,"
                     " FIF.NUMERO_SERIE, FIF.CREDUCOES_Z, FIF.NUM_CRO, FIF.VENDA_BRUTA, FIF.IMPRESSORA"
                     " from FIN_CAIXA FC, FAT_IMPRESSORA_FISCAL FIF where FC.EMPRESA = FIF.EMPRESA"
                     " and FC.REVENDA = FIF.REVENDA and FC.IMPRESSORA = FIF.IMPRESSORA and FC.EMPRESA = :EMPRESA"
                     " and FC.REVENDA = :REVENDA and FC.CAIXA = :CAIXA"),
      {{QStringLiteral("EMPRESA"), aplPv.Empresa()},
       {QStringLiteral("REVENDA"), aplPv.Revenda()},
       {QStringLiteral("CAIXA"), PCaixa.trimmed()}});
  // A desk that is unknown or has no matching printer gives false with no warning.
  if (r.Vazio())
    return false;
  const QString sPasta = r.Texto(0, QStringLiteral("PASTA_ARQ_CRIPTOGRF_ECF"));
  const QString sSerie = r.Texto(0, QStringLiteral("NUMERO_SERIE"));
  const double dGrandeTotal = r.Real(0, QStringLiteral("VAL_GRANDE_TOTAL_ECF"));
  const int iReducoesZ = r.Inteiro(0, QStringLiteral("CREDUCOES_Z"));
  const int iCRO = r.Inteiro(0, QStringLiteral("NUM_CRO"));
  const double dVendaBruta = r.Real(0, QStringLiteral("VENDA_BRUTA"));
  const QString sImpressora = r.Texto(0, QStringLiteral("IMPRESSORA"));

  // The query turns a null total into 0, so 0 is treated here as a field not filled in.
  if (sPasta.isEmpty() || sSerie.isEmpty() || dGrandeTotal == 0) {
    Avisa(cbPfMensagem, QStringLiteral("Verifique se os seguintes campos estão preenchidos no cadastro da sua "
                                       "impressora fiscal:\r<Número de Série>, <Valor do grande total>, ou <Pasta do "
                                       "arq.criptografado  da impr.fiscal-com \"\\\" no final.> \r do cadastro do seu "
                                       "caixa! "));
    return false;
  }
  const QString sArquivo = ArquivoControle(sPasta, sSerie);
  // Tested before LeLinhas so that an absent file gets its own warning. It is not created here: a
  // rebuild needs a file that exists.
  if (!QFile::exists(sArquivo)) {
    Avisa(
        cbPfMensagem,
        Preenche(QStringLiteral("[Erro 2417] Arquivo de controle com o nro. de série da impressora criptografado: "
                                "[%s] \rnão foi encontrado no diretório onde está o seu Aplicativo!\rEntre em contato "
                                "com o RC Trov para obtê-lo,\re cole-o no diretório onde está o seu Aplicativo!\rÉ "
                                "necessário ter esta informação para impressão do cupom."),
                 {sArquivo}));
    return false;
  }
  // The file is read whole and closed before any rebuild.
  const QStringList lLinhas = LeLinhas(sArquivo);
  // value() gives an empty string past the end of the list, so a file with too few lines is
  // handled like one whose lines are empty.
  const QString sLinha1 = lLinhas.value(0);
  if (sLinha1 != Utilitarios::Cript(sSerie)) {
    // Just an empty serial line may be rebuilt; one holding another serial always ends in the
    // warning.
    if (sLinha1.isEmpty() &&
        PodeRecomporArquivoEcfSC(iReducoesZ, iCRO, dVendaBruta, sLinha1, QStringLiteral("S"), sImpressora)) {
      AtualizaVendaBrutaEcf(sPasta, sSerie, dGrandeTotal);
      return true;
    }
    Avisa(
        cbPfMensagem,
        Preenche(QStringLiteral("[Erro 2526] Série criptografada, lida do arquivo [%s] Série = [%s] \r\nnão é igual "
                                "à série da impressora fiscal que está sendo usada: [%s] \r\nConteúdo do arquivo [%s] "
                                "não está de acordo \r\ncom as informações da impressora fiscal que está sendo "
                                "utilizada agora! \rÉ necessário ter coerência entre as informações do arquivo "
                                "[%s]e a sua impressora fiscal."),
                 {sArquivo, Utilitarios::DeCript(sLinha1), sSerie, sArquivo, sArquivo}));
    return false;
  }
  // Unlike the serial, the total is compared in plain form, because the warning shows it too. A
  // total of 1234.5 is expected as "000000000000123450".
  const QString sTotalArquivo = Utilitarios::DeCript(lLinhas.value(1));
  const QString sTotalEsperado = TextoGrandeTotal(dGrandeTotal);
  if (sTotalArquivo != sTotalEsperado) {
    if (PodeRecomporArquivoEcfSC(iReducoesZ, iCRO, dVendaBruta, sTotalArquivo, QStringLiteral("V"), sImpressora)) {
      AtualizaVendaBrutaEcf(sPasta, sSerie, dGrandeTotal);
      return true;
    }
    Avisa(cbPfMensagem,
          Preenche(QStringLiteral("[Erro 2420] Valor da Grande Total (GT) criptografado, lido do arquivo [%s]  Valor = "
                                  "[%s] \rnão é igual ao valor da venda bruta da impressora fiscal que está sendo "
                                  "usada: [%s] \rConteúdo do arquivo [%s] não está de acordo \rcom as informações da "
                                  "impressora fiscal que está sendo utilizada agora! \rÉ necessário ter coerência "
                                  "entre as informações do arquivo [%s]  e a sua impressora fiscal."),
                   {sArquivo, sTotalArquivo, sTotalEsperado, sArquivo, sArquivo}));
    return false;
  }
  QString sData, sZ, sCOO, sCRO, sVendaBruta;
  RetornaDadosUltimaRedZOrvane(sImpressora, sData, sZ, sCOO, sCRO, sVendaBruta);
  // A last reduction dated on the processing date means the day is closed. The 1899 date of a
  // printer without reductions does not match a working day.
  if (QDate::fromString(sData, QStringLiteral("dd/MM/yyyy")) == aplPv.DataProcessamento()) {
    Avisa(cbPfMensagem, QStringLiteral("Redução Z já foi emitida para o dia de hoje! Não será mais possível gerar "
                                       "novos DAV´s ou Pré-vendas!"));
    return false;
  }
  const QString sLinha3 = lLinhas.value(2);
  const QString sMD5 = aplPv.sPbCodigoMD5();
  // Just the first 32 characters count, the length of an MD5 in hexadecimal, so anything after
  // them on the line is ignored. When UsaPAFECF is false a different code is accepted and the file
  // stays as it is.
  if (sLinha3.left(32) == sMD5.left(32) || !aplPv.UsaPAFECF())
    return true;
  // Passing "V" lets a higher CRO renew a filled MD5 line; otherwise the line must be empty and
  // the counters must match.
  if (PodeRecomporArquivoEcfSC(iReducoesZ, iCRO, dVendaBruta, sLinha3, QStringLiteral("V"), sImpressora)) {
    AtualizaVendaBrutaEcf(sPasta, sSerie, dGrandeTotal);
    return true;
  }
  Avisa(cbPfMensagem,
        Preenche(QStringLiteral("[Erro 2625] Número do MD5 \r\n [%s], \r\n            lido do arquivo \r\n [%s]   \r\n "
                                "           não é igual ao nro. do MD5 \r\n [%s] \r\n            gerado para o arquivo "
                                "do Anexo X: \r\n [%s] \r\n            Conteúdo dos 2 arquivos não está conforme! "),
                 {sLinha3.left(32), sArquivo, sMD5.left(32), QStringLiteral("ArqDadosDesenv_AnexoX.txt")}));
  return false;
}
