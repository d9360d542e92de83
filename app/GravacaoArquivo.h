#pragma once
// Every file the program writes: written whole, or not at all; a byte the system refuses fails the
// write, with the system's reason, and is never told saved.
//
// A regular file (or a new one) is written beside under a hidden name, synced, and renamed over the
// old one only when whole, then its folder is synced: refused, the file before stays as it was and
// nothing is left beside it. The new file takes the old one's owner, group and mode (a file of the
// service's user rewritten by the superuser stays the service's). Where the owner cannot be kept
// (a user rewriting another user's file it may write), or the folder takes no new file but the file
// may be written, the file is written in place instead, so a refusal then leaves it cut. A file that is not regular (a
// device, a pipe) is written in place: replacing it would put a regular file where it stood; it is opened without
// waiting, so a pipe nobody reads is refused at once instead of holding the caller. A link is followed to its target.

#include <QString>

#include <functional>
#include <memory>

class QByteArray;
class QIODevice;

// Who may read a file the write creates: the users the process's umask lets (a report, an export),
// or its owner alone (a file that holds a secret). A file that already holds a secret keeps its
// owner and group, and loses what others could do with it.
enum class TLeituraArquivo { Todos, SoDono };

// Writes every byte to a device opened unbuffered; false when it does not take them all. A write
// the system takes only in part (a full disk) is tried again with the rest, so that the one refused
// leaves the system's reason in the device's errorString() (Qt gives none for a part taken).
bool EscreveTudo(QIODevice& Destino, const QByteArray& ba);

// What the user is told of a file not written: "Não foi possível gravar o arquivo [name]: reason".
QString MensagemGravacao(const QString& sArquivo, const QString& sMotivo);

// A file being written whole, for a writer that makes it piece by piece (an export, row by row):
// Abre, then write into Destino(), then Conclui. A file not concluded (an error, an exception that
// leaves the writer) is discarded: the one before stays.
class TArquivoNovo
{
public:
  explicit TArquivoNovo(const QString& sArquivo, TLeituraArquivo Leitura = TLeituraArquivo::Todos);
  ~TArquivoNovo();
  TArquivoNovo(const TArquivoNovo&) = delete;
  TArquivoNovo& operator=(const TArquivoNovo&) = delete;

  // False, with Erro(), when the file cannot be made.
  bool Abre();
  // The open file, unbuffered: a byte refused fails where it is written.
  QIODevice& Destino();
  // Puts the file written in its place; false, with Erro(), when it is not there whole.
  bool Conclui();
  // Gives the file up for what the writer found wrong (a line it could not read, a write refused):
  // the one before stays, and Erro() tells the reason.
  void Recusa(const QString& sMotivo);
  // MensagemGravacao of the refusal.
  const QString& Erro() const { return sPvErro; }

private:
  struct TDados;
  std::unique_ptr<TDados> d;
  QString sPvErro;
};

// Writes a file with what fEscreve writes into the device it is given (TArquivoNovo). fEscreve
// returns false when a write failed, and may give its reason (the device's is told otherwise).
// False, with MensagemGravacao in *psErro, when the file was not written whole.
using TEscritaArquivo = std::function<bool(QIODevice& Destino, QString& sMotivo)>;
bool SubstituiArquivo(const QString& sArquivo, const TEscritaArquivo& fEscreve, QString* psErro = nullptr,
                      TLeituraArquivo Leitura = TLeituraArquivo::Todos);
// The same for the whole content.
bool SubstituiArquivo(const QString& sArquivo, const QByteArray& baConteudo, QString* psErro = nullptr,
                      TLeituraArquivo Leitura = TLeituraArquivo::Todos);

// Copies the file sOrigem into the device, block by block; false, with the reason in sMotivo, when
// it is not read or written whole.
bool CopiaConteudo(const QString& sOrigem, QIODevice& Destino, QString& sMotivo);
// Writes sDestino as a copy of sOrigem (SubstituiArquivo).
bool CopiaArquivo(const QString& sOrigem, const QString& sDestino, QString* psErro = nullptr,
                  TLeituraArquivo Leitura = TLeituraArquivo::Todos);

// Appends the bytes at the end of a log (created when missing): the lines before are never
// rewritten, and bytes the file takes only in part are taken back. False, with MensagemGravacao in
// *psErro, when the file does not take them all. A pipe nobody reads is refused at once.
bool AcrescentaArquivo(const QString& sArquivo, const QByteArray& ba, QString* psErro = nullptr,
                       TLeituraArquivo Leitura = TLeituraArquivo::Todos);
