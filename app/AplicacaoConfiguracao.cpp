// The local configuration files read at start-up: orvane.ini, conexao.dat, senhabd.dat, memoria.txt.

#include "app/Aplicacao.h"
#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"

#include "app/SenhaBD.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <limits>
#include <optional>

namespace {

// "[Erro 2001] Não foi possível abrir o arquivo [name]." for a file missing (or a question
// cancelled); the reason before the full stop for one that could not be read.
QString MensagemArquivoNaoAberto(const QString& sArquivo, const QString& sMotivo = QString())
{
  if (sMotivo.isEmpty())
    return QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1].").arg(sArquivo);
  return QStringLiteral("[Erro 2001] Não foi possível abrir o arquivo [%1]: %2.").arg(sArquivo, sMotivo);
}

// Lines of a text file (CR LF, LF or CR end a line), at most iMaximo of them. The files are
// written by hand on Windows or Linux machines: UTF-8 when the bytes are valid UTF-8, else Latin-1.
// None, with the reason in sMotivo, from a file that is not read (LeArquivo: one that is not
// regular, a device or a pipe, or holds more than a configuration file may), or, with bExigeTexto,
// that holds nothing (a settings file the program cannot do without).
std::optional<QStringList> LeLinhas(const QString& sArquivo, QString& sMotivo, int iMaximo = -1,
                                    bool bExigeTexto = false)
{
  QByteArray baConteudo;
  if (!LeArquivo(sArquivo, LimiteConfiguracao, baConteudo, sMotivo))
    return std::nullopt;
  if (bExigeTexto && baConteudo.isEmpty()) {
    sMotivo = QStringLiteral("o arquivo está vazio");
    return std::nullopt;
  }
  QStringDecoder decUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString sConteudo = decUtf8(baConteudo);
  if (decUtf8.hasError())
    sConteudo = QString::fromLatin1(baConteudo);

  QStringList lstLinhas;
  qsizetype iInicio = 0;
  while (iInicio < sConteudo.size() && (iMaximo < 0 || lstLinhas.size() < iMaximo)) {
    qsizetype iFim = iInicio;
    while (iFim < sConteudo.size() && sConteudo.at(iFim) != u'\n' && sConteudo.at(iFim) != u'\r')
      ++iFim;
    lstLinhas.append(sConteudo.mid(iInicio, iFim - iInicio));
    if (iFim < sConteudo.size() && sConteudo.at(iFim) == u'\r' && iFim + 1 < sConteudo.size() &&
        sConteudo.at(iFim + 1) == u'\n')
      ++iFim;
    iInicio = iFim + 1;
  }
  return lstLinhas;
}

// Integer as the configuration files write it: leading blanks, an optional sign, then decimal
// digits, or "$" or "0x" and hexadecimal digits; nothing after them.
std::optional<int> Inteiro(const QString& sTexto)
{
  const qsizetype n = sTexto.size();
  qsizetype i = 0;
  while (i < n && sTexto.at(i) == u' ')
    ++i;
  bool bNegativo = false;
  if (i < n && (sTexto.at(i) == u'-' || sTexto.at(i) == u'+'))
    bNegativo = sTexto.at(i++) == u'-';
  int iBase = 10;
  if (i < n && sTexto.at(i) == u'$') {
    iBase = 16;
    ++i;
  } else if (i + 1 < n && sTexto.at(i) == u'0' && (sTexto.at(i + 1) == u'x' || sTexto.at(i + 1) == u'X')) {
    iBase = 16;
    i += 2;
  }
  if (i == n)
    return std::nullopt;
  qint64 iValor = 0;
  for (; i < n; ++i) {
    const char16_t c = sTexto.at(i).unicode();
    const int iDigito = c >= u'0' && c <= u'9'                  ? c - u'0'
                        : iBase == 16 && c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : iBase == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                                : -1;
    if (iDigito < 0)
      return std::nullopt;
    iValor = iValor * iBase + iDigito;
    if (iValor > qint64(std::numeric_limits<int>::max()) + 1)
      return std::nullopt;
  }
  iValor = bNegativo ? -iValor : iValor;
  if (iValor > std::numeric_limits<int>::max())
    return std::nullopt;
  return int(iValor);
}

// Memory-use limit in percent: 85 unless the text is an integer of at least 10.
int PercentualMemoria(const QString& sValor)
{
  const std::optional<int> iValor = Inteiro(sValor);
  return iValor && *iValor >= 10 ? *iValor : 85;
}

// The value of a setting line: what follows its first "=" (the whole line without one), cut to the width.
QString ValorLinha(const QString& sLinha, int iLargura) { return sLinha.mid(sLinha.indexOf(u'=') + 1, iLargura); }

} // namespace

bool TAplicacao::AbriArqIni()
{
  const QString sArquivo = NomeArquivoIni(sPvPastaExecutavel);
  if (QFileInfo::exists(sArquivo)) {
    QString sMotivo;
    const std::optional<QStringList> lstLinhas = LeLinhas(sArquivo, sMotivo, 1, true);
    if (!lstLinhas) {
      ReportaMensagem(MensagemArquivoNaoAberto(sArquivo, sMotivo));
      return false;
    }
    fLocalServidor = lstLinhas->value(0);
    return true;
  }

  QString sPasta;
  if (!ServicoDialogo().PerguntaLocalServidor(sPasta)) {
    ReportaMensagem(MensagemArquivoNaoAberto(sArquivo));
    return false;
  }
  fLocalServidor = sPasta;
  // The file holds one line: a folder whose name breaks it would come back cut next time. It
  // serves this run and is not stored.
  QString sErro;
  const bool bQuebraLinha = sPasta.contains(u'\n') || sPasta.contains(u'\r');
  if (bQuebraLinha)
    sErro = MensagemGravacao(sArquivo, QStringLiteral("o nome da pasta contém uma quebra de linha"));
  if (bQuebraLinha || !SubstituiArquivo(sArquivo, sPasta.toUtf8() + '\n', &sErro))
    ReportaMensagem(sErro, mtWarning);
  return true;
}

bool TAplicacao::AbriArqDat()
{
  const QString sArquivo = NomeArquivoConexao(fLocalServidor);
  bool bLido = false;
  QString sMotivo;
  if (QFileInfo::exists(sArquivo)) {
    if (const std::optional<QStringList> lstLinhas = LeLinhas(sArquivo, sMotivo, -1, true)) {
      fUsuarioPadraoFirebird = true;
      fPorta.clear();
      fDataBase.clear();
      fEspelhado.clear();
      for (const QString& sLinha : *lstLinhas)
        LeLinhaConexao(sLinha);
      if (fPorta.isEmpty())
        fPorta = QStringLiteral("211");
      bLido = true;
    }
  }
  if (!bLido)
    ReportaMensagem(MensagemArquivoNaoAberto(sArquivo, sMotivo));

  if (!fDirAtualizacao.isEmpty())
    LeArquivosAtualizacao();
  return bLido;
}

void TAplicacao::LeLinhaConexao(const QString& sLinha)
{
  if (sLinha.startsWith(QLatin1String("//")))
    return;

  using TAplica = void (*)(TAplicacao&, const QString&);
  static const struct
  {
    const char* sChave;
    int iLargura;
    TAplica Aplica;
  } Chaves[] = {
      {"[BANCODADOS]", 20, [](TAplicacao& A, const QString& v) { A.fBancoDados = v; }},
      {"[DATABASE]", 100,
       [](TAplicacao& A, const QString& v) {
         if (A.fDataBase.isEmpty())
           A.fDataBase = v;
       }},
      {"[ESPELHADO]", 100,
       [](TAplicacao& A, const QString& v) {
         if (A.fEspelhado.isEmpty())
           A.fEspelhado = v;
       }},
      {"[DESENVOLVIMENTO]", 100,
       [](TAplicacao& A, const QString& v) {
         if (A.fDesenvolvimento.isEmpty())
           A.fDesenvolvimento = v;
       }},
      {"[URL_AZURE]", 150,
       [](TAplicacao& A, const QString& v) {
         if (A.fURLAzure.isEmpty())
           A.fURLAzure = v;
       }},
      {"[AutenticaTrovDMS]", 150,
       [](TAplicacao& A, const QString& v) {
         if (A.fURLAzure.isEmpty())
           A.fAutenticaTrovDMS = v == QLatin1String("True");
       }},
      {"[URL_API_TROV]", 150,
       [](TAplicacao& A, const QString& v) {
         if (A.fURLAzure.isEmpty())
           A.fURL_API_TROV = v;
       }},
      {"[DATABASE]=", 150, [](TAplicacao& A, const QString& v) { A.lstServers.append(v); }},
      {"[REDIRECIONADOR]", 100, [](TAplicacao& A, const QString& v) { A.fRedirecionador = v; }},
      {"[USUARIO_ORACLE]", 100, [](TAplicacao& A, const QString& v) { A.fUsuarioOracle = v; }},
      {"[TEMPO_LOCK]", 100, [](TAplicacao& A, const QString& v) { A.fTempoLock = Inteiro(v).value_or(-1); }},
      {"[LOGINPADRAO]", 100, [](TAplicacao& A, const QString& v) { A.fLoginPadrao = v; }},
      {"[SENHAPADRAO]", 100, [](TAplicacao& A, const QString& v) { A.fSenhaPadrao = v; }},
      {"[DIRATUALIZACAO]", 100, [](TAplicacao& A, const QString& v) { A.fDirAtualizacao = v; }},
      {"[DIRATUALIZACAOSCRIPT]", 100, [](TAplicacao& A, const QString& v) { A.fDirAtualizacaoScript = v; }},
      {"[EDITOR]", 100, [](TAplicacao& A, const QString& v) { A.fEditorPadrao = v; }},
      {"[USUARIOPADRAOFIREBIRD]", 3,
       [](TAplicacao& A, const QString& v) {
         A.fUsuarioPadraoFirebird = v.trimmed().toUpper() != QLatin1String("NAO");
       }},
      {"[MODULO_DANFE]", 100, [](TAplicacao& A, const QString& v) { A.fModuloDanfe = v; }},
      {"[MEMORIA]", 100, [](TAplicacao& A, const QString& v) { A.fPctMaxMemoriaUsada = PercentualMemoria(v); }},
      // A language that is not a number keeps the default and the rest of the file is still read.
      {"[IDIOMA]", 100, [](TAplicacao& A, const QString& v) { A.fIdioma = Inteiro(v.trimmed()).value_or(1); }},
      {"[NAVEGADOR]", 100, [](TAplicacao& A, const QString& v) { A.fNavegadorPadrao = v; }},
      // The identity platform of the federated sign-in: its login address and the issuer of its tokens.
      {"[URL_LOGIN_FEDERADO]", 150, [](TAplicacao& A, const QString& v) { A.fURLLoginFederado = v.trimmed(); }},
      {"[EMISSOR_LOGIN_FEDERADO]", 150, [](TAplicacao& A, const QString& v) { A.fEmissorLoginFederado = v.trimmed(); }},
      {"[MONITORSQL]", 100,
       [](TAplicacao& A, const QString& v) { A.fMonitorSQLNaAbertura = v.trimmed() == QLatin1String("S"); }},
      {"[ABRIR_MENUSWEB_NODESKTOP]", 100,
       [](TAplicacao& A, const QString& v) { A.fAbrirMenusWebNoDesktop = v.trimmed() == QLatin1String("S"); }},
  };

  for (const auto& Chave : Chaves)
    if (sLinha.contains(QLatin1String(Chave.sChave)))
      Chave.Aplica(*this, ValorLinha(sLinha, Chave.iLargura));
}

void TAplicacao::LeArquivosAtualizacao()
{
  const QString sSenhaBD = NomeArquivoAtualizacao(fDirAtualizacao, QStringLiteral("senhabd.dat"));
  if (QFileInfo::exists(sSenhaBD)) {
    QString sMotivo;
    const std::optional<QStringList> lstLinhas = LeLinhas(sSenhaBD, sMotivo, 1);
    const std::optional<QString> sSenha = lstLinhas ? DecodificaSenhaBD(lstLinhas->value(0)) : std::nullopt;
    if (!lstLinhas)
      ReportaMensagem(MensagemArquivoNaoAberto(sSenhaBD, sMotivo));
    else if (!sSenha)
      ReportaMensagem(
          QStringLiteral("Arquivo [%1] inválido. A senha padrão do banco de dados será usada.").arg(sSenhaBD),
          mtWarning);
    else
      fSenhadoBanco = *sSenha;
  }

  const QString sMemoria = NomeArquivoAtualizacao(fDirAtualizacao, QStringLiteral("memoria.txt"));
  if (QFileInfo::exists(sMemoria)) {
    QString sMotivo;
    const std::optional<QStringList> lstLinhas = LeLinhas(sMemoria, sMotivo, 1);
    if (!lstLinhas)
      ReportaMensagem(MensagemArquivoNaoAberto(sMemoria, sMotivo));
    else if (lstLinhas->value(0).contains(QLatin1String("[MEMORIA]")))
      fPctMaxMemoriaUsada = PercentualMemoria(ValorLinha(lstLinhas->value(0), 100));
  }
}
