#pragma once
// The body of an answer unpacked as its Content-Encoding says (gzip, deflate, br, zstd; several
// codings are undone in the reverse order of their naming), a piece at a time as it comes, with
// the end of every stream known: a body is whole only when each of its streams reached its end
// (gzip's members, one after another, each to its own).

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

// The codings the transfer offers (Accept-Encoding) and unpacks.
inline constexpr const char* sCodificacoesAceitas = "deflate, gzip, br, zstd";

class TDescompactacao
{
public:
  // Takes each unpacked piece; false stops the unpacking.
  using TSaida = std::function<bool(const char* pDados, size_t iTamanho)>;

  TDescompactacao();
  ~TDescompactacao();
  TDescompactacao(const TDescompactacao&) = delete;
  TDescompactacao& operator=(const TDescompactacao&) = delete;

  // The codings of the head's Content-Encoding fields, in their order ("identity" and an empty
  // field change nothing); false for a coding it does not know.
  bool Prepara(const QList<QByteArray>& lCodificacoes);

  enum class TResultado {
    Continua,     // taken; its pieces went to the exit
    Invalido,     // the bytes are not of the coding, or follow the end of its stream
    Interrompido, // the exit refused a piece
  };
  TResultado Toma(const char* pDados, size_t iTamanho, const TSaida& fSaida);

  // Whether the body is whole: no byte came, no coding was named, or every stream ended.
  bool Inteiro() const;

  // One coding undone: its pieces go to the next stage.
  class TEtapa;

private:
  TResultado TomaDe(size_t iEtapa, const char* pDados, size_t iTamanho, const TSaida& fSaida);

  std::vector<std::unique_ptr<TEtapa>> lEtapas; // in the order they are undone
  bool bRecebeu = false;
};
