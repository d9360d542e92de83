#include "modules/geral/EmailTrov.h"

#include "modules/geral/GeralWeb.h"

#include "app/LeituraArquivo.h"
#include "app/MensagemWeb.h"
#include "app/RequisicaoREST.h"
#include "network/CorreioRede.h"
#include "network/Curl.h"
#include "network/Esperas.h"
#include "platform/Utilitarios.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStringEncoder>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// ---- message texts -------------------------------------------------------------------------

// A header value on one line: line breaks would start headers of their own.
QString UmaLinha(const QString& s)
{
  QString r = s;
  r.replace(u'\r', u' ').replace(u'\n', u' ');
  return r.trimmed();
}

bool SoAscii(const QString& s)
{
  for (const QChar c : s)
    if (c.unicode() > 0x7e || c.unicode() < 0x20)
      return false;
  return true;
}

// A header text: as it is in plain ASCII, else encoded words of UTF-8 in Base64 (short enough
// for one line each).
QByteArray TextoCabecalho(const QString& sTexto)
{
  const QString s = UmaLinha(sTexto);
  if (SoAscii(s))
    return s.toLatin1();
  QByteArrayList lPalavras;
  for (qsizetype i = 0; i < s.size();) {
    qsizetype n = qMin<qsizetype>(12, s.size() - i);
    if (s.at(i + n - 1).isHighSurrogate() && i + n < s.size())
      ++n;
    lPalavras.append("=?UTF-8?B?" + s.mid(i, n).toUtf8().toBase64() + "?=");
    i += n;
  }
  return lPalavras.join(' ');
}

// "Name <address>", the name encoded or quoted as needed.
QByteArray EnderecoCabecalho(const QString& sNome, const QString& sEndereco)
{
  const QByteArray baEndereco = "<" + UmaLinha(sEndereco).toLatin1() + ">";
  const QString sNomeLimpo = UmaLinha(sNome);
  if (sNomeLimpo.isEmpty())
    return baEndereco;
  if (!SoAscii(sNomeLimpo))
    return TextoCabecalho(sNomeLimpo) + " " + baEndereco;
  QString sAspas = sNomeLimpo;
  sAspas.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  return "\"" + sAspas.toLatin1() + "\" " + baEndereco;
}

// The address part of "Nome <a@b>" or of a bare address.
QString SoEndereco(const QString& sItem)
{
  const qsizetype iAbre = sItem.lastIndexOf(u'<');
  const qsizetype iFecha = sItem.lastIndexOf(u'>');
  if (iAbre >= 0 && iFecha > iAbre)
    return sItem.mid(iAbre + 1, iFecha - iAbre - 1).trimmed();
  return sItem.trimmed();
}

// A date as mail headers write it: "Tue, 05 Mar 2024 14:30:00 -0300".
QByteArray DataCabecalho(const QDateTime& dt)
{
  const int iMinutos = dt.offsetFromUtc() / 60;
  return QLocale::c().toString(dt, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")).toLatin1() +
         QByteArray(iMinutos < 0 ? " -" : " +") +
         QByteArray::number(qAbs(iMinutos) / 60 * 100 + qAbs(iMinutos) % 60).rightJustified(4, '0');
}

// How a message goes out: its own Content-Type header (empty: the sender's multipart/mixed), the
// type of its body part, the body's bytes and whether the body is the whole message.
struct TFormaMensagem
{
  QByteArray baTipoMensagem;
  QByteArray baTipoCorpo;
  QByteArray baCorpo;
  bool bUmaParte = false;
};

TFormaMensagem FormaMensagem(const TIdMessage& Mensagem)
{
  const QString sTipo = UmaLinha(Mensagem.ContentType);
  const QString sBase = sTipo.section(u';', 0, 0).trimmed().toLower();
  static const QRegularExpression reCharset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString sCharset = UmaLinha(Mensagem.CharSet);
  if (sCharset.isEmpty())
    sCharset = reCharset.match(sTipo).captured(1);
  QStringEncoder Codificador(sCharset.isEmpty() ? "UTF-8" : sCharset.toLatin1().constData());
  if (!Codificador.isValid())
    throw std::runtime_error(QStringLiteral("conjunto de caracteres desconhecido [%1]").arg(sCharset).toStdString());
  if (sCharset.isEmpty())
    sCharset = QStringLiteral("UTF-8");

  TFormaMensagem f;
  f.baCorpo = Codificador.encode(Mensagem.Body);
  const bool bMultipart = sBase.startsWith(u"multipart/");
  const bool bComParametros = sTipo.contains(u';');
  if (bMultipart)
    f.baTipoMensagem = sTipo.toLatin1();
  f.baTipoCorpo = (sBase == u"text/html" ? QByteArrayLiteral("text/html") : QByteArrayLiteral("text/plain")) +
                  "; charset=" + sCharset.toLatin1();
  if (!bMultipart && bComParametros && sBase.startsWith(u"text/") && Mensagem.Anexos.isEmpty()) {
    f.bUmaParte = true;
    f.baTipoMensagem = sTipo.toLatin1();
  }
  return f;
}

// Quoted-printable text (RFC 2045): CR LF pairs stay line breaks, lines are cut at 76.
QByteArray QuotedPrintable(const QByteArray& ba)
{
  static const char Hex[] = "0123456789ABCDEF";
  QByteArray r;
  r.reserve(ba.size() * 3 / 2);
  int iColuna = 0;
  for (qsizetype i = 0; i < ba.size(); ++i) {
    const uchar c = uchar(ba.at(i));
    if (c == '\r' && i + 1 < ba.size() && ba.at(i + 1) == '\n') {
      r += "\r\n";
      ++i;
      iColuna = 0;
      continue;
    }
    const bool bFimDeLinha = i + 1 == ba.size() || ba.at(i + 1) == '\r';
    const bool bLiteral = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !bFimDeLinha);
    const int iLargura = bLiteral ? 1 : 3;
    if (iColuna + iLargura > 75) {
      r += "=\r\n";
      iColuna = 0;
    }
    if (bLiteral)
      r += char(c);
    else {
      r += '=';
      r += Hex[c >> 4];
      r += Hex[c & 15];
    }
    iColuna += iLargura;
  }
  return r;
}

// The message handed to libcurl's upload, read in pieces.
struct TLeituraMensagem
{
  QByteArray baDados;
  qsizetype iPosicao = 0;
};

size_t LeMensagem(char* pDestino, size_t iTamanho, size_t nItens, void* pDados)
{
  auto* l = static_cast<TLeituraMensagem*>(pDados);
  const size_t n = qMin(iTamanho * nItens, size_t(l->baDados.size() - l->iPosicao));
  memcpy(pDestino, l->baDados.constData() + l->iPosicao, n);
  l->iPosicao += qsizetype(n);
  return n;
}

struct TLiberaMime
{
  void operator()(curl_mime* p) const { curl_mime_free(p); }
};

QString AnexoIlegivel(const QString& sArquivo, const QString& sMotivo = QString())
{
  if (!sMotivo.isEmpty())
    return QStringLiteral("Não foi possível ler o anexo [%1]: %2.").arg(sArquivo, sMotivo);
  return QStringLiteral("Não foi possível ler o anexo [%1].").arg(sArquivo);
}

bool MesmoInstante(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// An attached file handed to libcurl in Base64 as libcurl's own encoder writes it (lines of 76
// characters, CR LF between them, none after the last), each line of 57 bytes encoded by OpenSSL
// straight into the buffer libcurl reads into (a line the buffer cannot hold whole goes through
// one of its own). Opened when made, without waiting on anything but a regular file (a pipe in its
// place would hold the caller); read on the sending's thread, a block at a time.
//
// What is sent is the file as it was opened: exactly its size then is read, and before its last
// bytes are handed over (so before the message's end can leave) the file must still be that one:
// no byte past that size, and the same size, modification time and change time. Any write,
// truncation or growth meanwhile, a modification time set back included, ends the sending
// (CURL_READFUNC_ABORT) and Falha names the attachment. The change time is the kernel's: no user
// sets it back; since Linux 6.13 (ext4, xfs, btrfs, tmpfs) a change after the open's fstat always
// moves it. Not seen: before that, a write in the same tick of the kernel's coarse clock (a few
// ms) as the file's last change before the open; a write through a memory map made before the
// open whose pages were already dirty; a change another machine made to a network file system's
// file that its cache does not show yet.
class TAnexoBase64
{
public:
  explicit TAnexoBase64(const QString& sArquivo)
      : sArquivo(sArquivo), iArquivo(open(QFile::encodeName(sArquivo).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
  {
    if (iArquivo < 0 || fstat(iArquivo, &Aberto) != 0 || !S_ISREG(Aberto.st_mode)) {
      if (iArquivo >= 0)
        close(iArquivo);
      throw std::runtime_error(AnexoIlegivel(sArquivo).toStdString());
    }
  }
  ~TAnexoBase64() { close(iArquivo); }
  TAnexoBase64(const TAnexoBase64&) = delete;
  TAnexoBase64& operator=(const TAnexoBase64&) = delete;

  static size_t Le(char* pDestino, size_t iTamanho, size_t nItens, void* pAnexo)
  {
    auto& a = *static_cast<TAnexoBase64*>(pAnexo);
    char* p = pDestino;
    char* const pFim = pDestino + iTamanho * nItens;
    while (p < pFim) {
      if (a.iLinhaEntregue < a.iLinha) {
        const size_t n = std::min(size_t(pFim - p), size_t(a.iLinha - a.iLinhaEntregue));
        memcpy(p, a.Linha + a.iLinhaEntregue, n);
        p += n;
        a.iLinhaEntregue += int(n);
        continue;
      }
      if (a.iUsado == a.iNoBloco) {
        if (a.bConferido)
          break;
        if (!a.LeBloco())
          return CURL_READFUNC_ABORT;
        continue;
      }
      // The next line, CR LF before it unless it is the first; OpenSSL ends it with a NUL.
      const int iEntrada = int(std::min<qint64>(iBytesLinha, a.iNoBloco - a.iUsado));
      const int iQuebra = a.bPrimeira ? 0 : 2;
      const int iSaida = iQuebra + (iEntrada + 2) / 3 * 4;
      char* const pLinha = pFim - p > iSaida ? p : a.Linha;
      memcpy(pLinha, "\r\n", size_t(iQuebra));
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(pLinha + iQuebra), a.Bloco.data() + a.iUsado, iEntrada);
      a.iUsado += iEntrada;
      a.bPrimeira = false;
      if (pLinha == p)
        p += iSaida;
      else {
        a.iLinha = iSaida;
        a.iLinhaEntregue = 0;
      }
    }
    return size_t(p - pDestino);
  }

  // libcurl reads the part again from its start (its only seek).
  static int Volta(void* pAnexo, curl_off_t iPosicao, int iOrigem)
  {
    auto& a = *static_cast<TAnexoBase64*>(pAnexo);
    if (iPosicao != 0 || iOrigem != SEEK_SET || lseek(a.iArquivo, 0, SEEK_SET) != 0)
      return CURL_SEEKFUNC_CANTSEEK;
    a.iLidos = a.iNoBloco = a.iUsado = 0;
    a.iLinha = a.iLinhaEntregue = 0;
    a.bPrimeira = true;
    a.bConferido = false;
    return CURL_SEEKFUNC_OK;
  }

  // Why the reading ended the sending, naming the file; empty while it did not. Read on any thread.
  QString Falha() const
  {
    switch (eEstado.load(std::memory_order_acquire)) {
    case TEstado::Alterado:
      return QStringLiteral("O anexo [%1] foi alterado durante o envio; a mensagem não foi enviada.").arg(sArquivo);
    case TEstado::Ilegivel: return AnexoIlegivel(sArquivo);
    case TEstado::Lendo: break;
    }
    return QString();
  }

private:
  enum class TEstado { Lendo, Alterado, Ilegivel };

  // Bytes of a line: 76 characters in Base64.
  static constexpr int iBytesLinha = 57;

  // The file's next block, whole; its last block only once the file is still the one opened.
  bool LeBloco()
  {
    const qint64 iPedido = std::min<qint64>(qint64(Bloco.size()), Aberto.st_size - iLidos);
    for (qint64 n = 0; n < iPedido;) {
      const ssize_t r = read(iArquivo, Bloco.data() + n, size_t(iPedido - n));
      if (r < 0 && errno == EINTR)
        continue;
      if (r <= 0) // r == 0: the file is shorter than when opened
        return Termina(r < 0 ? TEstado::Ilegivel : TEstado::Alterado);
      n += r;
    }
    iLidos += iPedido;
    iNoBloco = iPedido;
    iUsado = 0;
    if (iLidos < Aberto.st_size)
      return true;
    char c;
    ssize_t r;
    do
      r = read(iArquivo, &c, 1);
    while (r < 0 && errno == EINTR);
    struct stat Agora;
    if (r < 0 || fstat(iArquivo, &Agora) != 0)
      return Termina(TEstado::Ilegivel);
    if (r > 0 || Agora.st_size != Aberto.st_size || !MesmoInstante(Agora.st_mtim, Aberto.st_mtim) ||
        !MesmoInstante(Agora.st_ctim, Aberto.st_ctim))
      return Termina(TEstado::Alterado);
    bConferido = true;
    return true;
  }

  bool Termina(TEstado e)
  {
    eEstado.store(e, std::memory_order_release);
    return false;
  }

  const QString sArquivo;
  const int iArquivo;
  struct stat Aberto; // the file as opened
  std::atomic<TEstado> eEstado{TEstado::Lendo};
  std::array<unsigned char, iBytesLinha * 1024> Bloco; // the block read
  qint64 iLidos = 0;                                   // bytes of the file read
  qint64 iNoBloco = 0;                                 // bytes in Bloco
  qint64 iUsado = 0;                                   // of them, encoded
  char Linha[2 + 76 + 1];                              // a line handed over in pieces
  int iLinha = 0;
  int iLinhaEntregue = 0;
  bool bPrimeira = true;   // no line encoded yet
  bool bConferido = false; // the whole file read and found unchanged
};

// The lines as the list libcurl takes (recipients, headers).
TListaCurl ListaCurl(const QByteArrayList& lLinhas)
{
  TListaCurl Lista;
  for (const QByteArray& baLinha : lLinhas)
    if (!AcrescentaLinha(Lista, baLinha))
      throw std::runtime_error("sem memória");
  return Lista;
}

// What libcurl reads of a message, kept by the function that hands it over (TPedidoCorreio::
// fMensagem): the sending may outlive the call.
struct TDadosMensagem
{
  TFormaMensagem Forma;
  std::vector<std::pair<QString, std::unique_ptr<TAnexoBase64>>> Anexos; // name and content
  TListaCurl Cabecalhos;
  // Each attached file's own header, where libcurl's encoder would name itself (the part's last).
  TListaCurl CabecalhoAnexo = ListaCurl({"Content-Transfer-Encoding: base64"});
  std::unique_ptr<curl_mime, TLiberaMime> Mime;
  TLeituraMensagem Leitura;
};

QString ChaveSenhaEmailConfigurada()
{
  const QSettings Configuracao(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TrovDMS"),
                               QStringLiteral("AtualizaDadosXMLEntradaNota"));
  return Configuracao.value(QStringLiteral("Email/ChaveSenha")).toString();
}

} // namespace

QString CriptSenhaEmail(const QString& sSenha, const std::optional<QString>& sChave)
{
  return Utilitarios::Cript(sSenha, sChave.value_or(ChaveSenhaEmailConfigurada()));
}

QString DeCriptSenhaEmail(const QString& sGuardada, const std::optional<QString>& sChave)
{
  return Utilitarios::DeCript(sGuardada, sChave.value_or(ChaveSenhaEmailConfigurada()));
}

// ---- messages and payloads -----------------------------------------------------------------

QStringList TIdMessage::ListaEnderecos(const QString& sLista)
{
  QStringList lEnderecos;
  for (const QString& sItem : sLista.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
    const QString sEndereco = SoEndereco(sItem);
    if (!sEndereco.isEmpty())
      lEnderecos.append(sEndereco);
  }
  return lEnderecos;
}

void TRevenda::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
}

QString TRevenda::ToJson() { return TextoJsonObjeto(*this); }

void TEmailMicrosoft2::CamposJson(TCamposJson& c)
{
  TRevenda::CamposJson(c);
  c.Campo(QStringLiteral("Destinatario"), Destinatario);
  c.Campo(QStringLiteral("Assunto"), Assunto);
  c.Campo(QStringLiteral("Mensagem"), Mensagem);
  c.Campo(QStringLiteral("Anexos"), Anexos);
  c.Campo(QStringLiteral("ConteudoAnexos"), ConteudoAnexos);
}

// ---- sender --------------------------------------------------------------------------------

struct TEmailTrovObject::TParametrosSmtp
{
  QString sServidor;
  int iPorta = 0;
  QString sUsuario;
  QString sSenha;
  bool bTlsImplicito = false;
  bool bSomenteTls12 = false;
  bool bAutentica = false;
  int iTempoLimite = 10; // seconds
};

TEmailTrovObject::TEmailTrovObject() : iPbTempoLimiteTotal(TempoLimiteTotalREST()) {}

bool TEmailTrovObject::EnviaSmtp(const TParametrosSmtp& p, const TIdMessage& Mensagem)
{
  // The waits below run the thread's loop, whose events may end this object: after them nothing of
  // it is touched unless it still lives.
  const std::weak_ptr<const bool> Vida = pPvVida;
  const int iEspera = iPbEsperaConexao;
  QString sErro;
  try {
    TPedidoCorreio Pedido;
    Pedido.sServidor = p.sServidor;
    Pedido.iPorta = p.iPorta;
    Pedido.bTlsImplicito = p.bTlsImplicito;
    Pedido.bSomenteTls12 = p.bSomenteTls12;
    if (p.bAutentica) {
      Pedido.baUsuario = p.sUsuario.toUtf8();
      Pedido.baSenha = p.sSenha.toUtf8();
    }
    Pedido.baRemetente = "<" + UmaLinha(Mensagem.FromAddress).toUtf8() + ">";
    for (const QStringList* pLista : {&Mensagem.Recipients, &Mensagem.CCList, &Mensagem.BccList})
      for (const QString& s : *pLista)
        Pedido.lDestinatarios << "<" + UmaLinha(s).toUtf8() + ">";
    if (Pedido.lDestinatarios.isEmpty())
      throw std::runtime_error("nenhum destinatário informado");

    // Headers; the blind copies appear in none.
    QByteArrayList lCabecalhos;
    lCabecalhos << "Date: " + DataCabecalho(QDateTime::currentDateTime());
    lCabecalhos << "From: " + EnderecoCabecalho(Mensagem.FromName, Mensagem.FromAddress);
    QByteArrayList lPara;
    for (const QString& s : Mensagem.Recipients)
      lPara.append("<" + UmaLinha(s).toUtf8() + ">");
    lCabecalhos << "To: " + lPara.join(", ");
    if (!Mensagem.CCList.isEmpty()) {
      QByteArrayList lCopia;
      for (const QString& s : Mensagem.CCList)
        lCopia.append("<" + UmaLinha(s).toUtf8() + ">");
      lCabecalhos << "Cc: " + lCopia.join(", ");
    }
    QByteArrayList lResposta;
    for (const QString& s : TIdMessage::ListaEnderecos(Mensagem.ReplyTo))
      lResposta.append("<" + UmaLinha(s).toUtf8() + ">");
    if (!lResposta.isEmpty())
      lCabecalhos << "Reply-To: " + lResposta.join(", ");
    lCabecalhos << "Subject: " + TextoCabecalho(Mensagem.Subject);
    lCabecalhos << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
                       QUrl::toAce(SoEndereco(Mensagem.FromAddress).section(u'@', 1)) + ">";
    const auto pDados = std::make_shared<TDadosMensagem>();
    pDados->Forma = FormaMensagem(Mensagem);
    if (pDados->Forma.bUmaParte) {
      // One text part: the headers and the body written here, uploaded as they are.
      lCabecalhos << "MIME-Version: 1.0";
      lCabecalhos << "Content-Type: " + pDados->Forma.baTipoMensagem;
      lCabecalhos << "Content-Transfer-Encoding: quoted-printable";
      pDados->Leitura.baDados = lCabecalhos.join("\r\n") + "\r\n\r\n" + QuotedPrintable(pDados->Forma.baCorpo) + "\r\n";
      Pedido.fMensagem = [pDados](CURL* pCurl) {
        return curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, &LeMensagem) == CURLE_OK &&
               curl_easy_setopt(pCurl, CURLOPT_READDATA, &pDados->Leitura) == CURLE_OK &&
               curl_easy_setopt(pCurl, CURLOPT_UPLOAD, 1L) == CURLE_OK;
      };
    } else {
      // multipart/mixed (or the type asked for): the body, then each attached file's content
      // in Base64.
      if (!pDados->Forma.baTipoMensagem.isEmpty())
        lCabecalhos << "Content-Type: " + pDados->Forma.baTipoMensagem;
      pDados->Cabecalhos = ListaCurl(lCabecalhos);
      for (const QString& sArquivo : Mensagem.Anexos)
        pDados->Anexos.emplace_back(QFileInfo(sArquivo).fileName(), std::make_unique<TAnexoBase64>(sArquivo));
      Pedido.fMensagem = [pDados](CURL* pCurl) {
        TDadosMensagem& d = *pDados;
        d.Mime.reset(curl_mime_init(pCurl));
        curl_mimepart* pTexto = d.Mime ? curl_mime_addpart(d.Mime.get()) : nullptr;
        bool bOk = pTexto &&
                   curl_mime_data(pTexto, d.Forma.baCorpo.constData(), size_t(d.Forma.baCorpo.size())) == CURLE_OK &&
                   curl_mime_type(pTexto, d.Forma.baTipoCorpo.constData()) == CURLE_OK &&
                   curl_mime_encoder(pTexto, "quoted-printable") == CURLE_OK;
        // Each file's part of unknown size (-1): libcurl 7.88, given the message's size, ends the
        // upload once the bytes sent reach it, the dots it doubles at the start of the text's lines
        // counted, and so cuts the end of a message whose text holds a line beginning with ".".
        for (const auto& [sNome, pConteudo] : d.Anexos) {
          curl_mimepart* pAnexo = bOk ? curl_mime_addpart(d.Mime.get()) : nullptr;
          bOk = pAnexo &&
                curl_mime_data_cb(pAnexo, -1, &TAnexoBase64::Le, &TAnexoBase64::Volta, nullptr, pConteudo.get()) ==
                    CURLE_OK &&
                curl_mime_filename(pAnexo, sNome.toUtf8().constData()) == CURLE_OK &&
                curl_mime_type(pAnexo, "application/octet-stream") == CURLE_OK &&
                curl_mime_headers(pAnexo, d.CabecalhoAnexo.get(), 0) == CURLE_OK;
        }
        return bOk && curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, d.Cabecalhos.get()) == CURLE_OK &&
               curl_easy_setopt(pCurl, CURLOPT_MIMEPOST, d.Mime.get()) == CURLE_OK;
      };
    }

    // iLcTimeOut bounds the connection until the envelope leaves and every silence of the server;
    // the whole conversation has its own limit, so that a server that sends a byte now and then
    // cannot hold it.
    const int iLimite = qMax(1, p.iTempoLimite) * 1000;
    const TLimitesTransferencia Limites{iLimite, iLimite, iPbTempoLimiteTotal, 0};
    const TDescricaoEspera Descricao(QStringLiteral("o envio do e-mail"));
    const auto Falha = [&Pedido](const QString& sMotivo) {
      return std::runtime_error(QStringLiteral("Falha na comunicação com o servidor de e-mail [%1]: %2.")
                                    .arg(EnderecoDoCorreio(Pedido), sMotivo)
                                    .toStdString());
    };
    // The pause before connecting lets the window paint.
    if (iEspera > 0 && !Pausa(iEspera))
      throw Falha(TextoEsperaInterrompida());
    // Ended meanwhile: nothing is sent for an object gone.
    if (Vida.expired())
      return false;
    TRespostaRede Resposta;
    const TFimTransferencia Fim = EnviaCorreio(Pedido, Limites, Resposta);
    if (Fim != TFimTransferencia::Terminou) {
      // An attachment that changed or could not be read ended it.
      for (const auto& Anexo : pDados->Anexos)
        if (const QString sFalha = Anexo.second->Falha(); !sFalha.isEmpty())
          throw std::runtime_error(sFalha.toStdString());
      throw Falha(MotivoDoFim(Fim, Resposta, Limites));
    }
  } catch (const std::exception& e) {
    sErro = QStringLiteral("Erro ao enviar e-mail: ") + QString::fromUtf8(e.what());
  }
  if (!sErro.isNull() && !Vida.expired())
    MensagemErro = sErro;
  return sErro.isNull();
}

bool TEmailTrovObject::Enviar(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                              bool UtilizaSSL, const TIdMessage& Mensagem, int iLcTimeOut, bool RequerTLS)
{
  TParametrosSmtp p;
  p.sServidor = ServidorSmtp;
  p.iPorta = Porta;
  p.sUsuario = Usuario;
  p.sSenha = Senha;
  p.bAutentica = !Usuario.trimmed().isEmpty() && !Senha.trimmed().isEmpty();
  p.bTlsImplicito = UtilizaSSL && !RequerTLS;
  p.iTempoLimite = iLcTimeOut;
  return EnviaSmtp(p, Mensagem);
}

bool TEmailTrovObject::Enviar365(const QString& ServidorSmtp, const QString& Usuario, const QString& Senha, int Porta,
                                 const TIdMessage& Mensagem, int iLcTimeOut, int Empresa, int Revenda,
                                 const QString& ApiTrovDMS)
{
  if (Empresa > 0 && Revenda > 0 && !ApiTrovDMS.isEmpty() && RevendaUsaMicrosoftOAuth2(Empresa, Revenda, ApiTrovDMS))
    return EnviarMicrosoftOAuth2(Empresa, Revenda, Mensagem.RecipientsTexto(), Mensagem.Subject,
                                 ObterCaminhoDosAnexosArray(Mensagem),
                                 Mensagem.Body.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))), ApiTrovDMS);
  TParametrosSmtp p;
  p.sServidor = ServidorSmtp;
  p.iPorta = Porta;
  p.sUsuario = Usuario;
  p.sSenha = Senha;
  p.bAutentica = !Usuario.isEmpty();
  p.bSomenteTls12 = true;
  p.iTempoLimite = iLcTimeOut;
  return EnviaSmtp(p, Mensagem);
}

bool TEmailTrovObject::RevendaUsaMicrosoftOAuth2(int Empresa, int Revenda, const QString& ApiTrovDMS)
{
  try {
    TRevenda Pedido;
    Pedido.Empresa = Empresa;
    Pedido.Revenda = Revenda;
    return RequisicaoREST(ApiTrovDMS + QStringLiteral("/Geral/EmailNFeOAuth2/NFeUsaMicrosoftOAuth2"),
                          QStringLiteral("POST"), Pedido.ToJson(), true, QStringLiteral("application/json"))
        .contains(QLatin1String("true"));
  } catch (const std::exception& e) {
    MensagemErro = QStringLiteral("Erro ao buscar parâmetro: ") + QString::fromUtf8(e.what());
    return false;
  }
}

bool TEmailTrovObject::EnviarMicrosoftOAuth2(int Empresa, int Revenda, const QString& Destinatario,
                                             const QString& Assunto, const QStringList& Anexos,
                                             const QStringList& Mensagem, const QString& ApiTrovDMS)
{
  try {
    TEmailMicrosoft2 Email;
    Email.Empresa = Empresa;
    Email.Revenda = Revenda;
    Email.Destinatario = Destinatario;
    Email.Assunto = Assunto;
    Email.Mensagem = Mensagem;
    // The web API cannot read this workstation's files: each attachment goes with its content.
    for (const QString& sArquivo : Anexos) {
      QByteArray baAnexo;
      if (QString sMotivo; !LeArquivo(sArquivo, LimiteAnexo, baAnexo, sMotivo))
        throw std::runtime_error(AnexoIlegivel(sArquivo, sMotivo).toStdString());
      Email.Anexos.append(QFileInfo(sArquivo).fileName());
      Email.ConteudoAnexos.append(QString::fromLatin1(baAnexo.toBase64()));
    }
    RequisicaoREST(ApiTrovDMS + QStringLiteral("/Geral/EmailNFeOAuth2/EnviarEmail"), QStringLiteral("POST"),
                   TextoJsonObjeto(Email), true, QStringLiteral("application/json"));
    return true;
  } catch (const std::exception& e) {
    MensagemErro = QStringLiteral("Erro ao enviar e-mail: ") + QString::fromUtf8(e.what());
    return false;
  }
}
