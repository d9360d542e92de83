#include "network/Descompactacao.h"

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <array>
#include <utility>

class TDescompactacao::TEtapa
{
public:
  virtual ~TEtapa() = default;
  // Undoes a piece of its coding; each unpacked piece goes to fSaida.
  virtual TResultado Toma(const char* pDados, size_t iTamanho, const TSaida& fSaida) = 0;
  virtual bool Terminou() const = 0;

protected:
  // What one step unpacked, handed on: false when the exit refused it.
  bool Entrega(size_t iTamanho, const TSaida& fSaida) const { return iTamanho == 0 || fSaida(aSaida.data(), iTamanho); }
  std::array<char, 64 * 1024> aSaida;
};

namespace {

using TResultado = TDescompactacao::TResultado;

// gzip, or deflate: the zlib stream the name means, or the bare deflate data some servers send
// under it (told apart by the zlib header of the first two bytes).
class TZlib : public TDescompactacao::TEtapa
{
public:
  explicit TZlib(bool bGzip) : bPvGzip(bGzip) {}
  ~TZlib() override
  {
    if (bPvIniciado)
      inflateEnd(&z);
  }

  TResultado Toma(const char* pDados, size_t iTamanho, const TDescompactacao::TSaida& fSaida) override
  {
    if (iTamanho == 0)
      return TResultado::Continua;
    if (bPvFim && !ProximoMembro())
      return TResultado::Invalido;
    if (!bPvIniciado) {
      // deflate waits for two bytes to tell its form.
      baPvInicio.append(pDados, qsizetype(iTamanho));
      if (!bPvGzip && baPvInicio.size() < 2)
        return TResultado::Continua;
      // gzip takes a zlib stream too, as libcurl did.
      if (inflateInit2(&z, bPvGzip ? 32 + MAX_WBITS : CabecalhoZlib(baPvInicio) ? MAX_WBITS : -MAX_WBITS) != Z_OK)
        return TResultado::Invalido;
      bPvIniciado = true;
      const QByteArray baInicio = std::exchange(baPvInicio, QByteArray());
      return Inflate(reinterpret_cast<const Bytef*>(baInicio.constData()), size_t(baInicio.size()), fSaida);
    }
    return Inflate(reinterpret_cast<const Bytef*>(pDados), iTamanho, fSaida);
  }

  bool Terminou() const override { return bPvFim; }

private:
  // Whether the first two bytes open a zlib stream: deflate with a window of 32 KiB at most, the
  // pair a multiple of 31.
  static bool CabecalhoZlib(const QByteArray& baInicio)
  {
    const uchar cMetodo = uchar(baInicio[0]);
    return (cMetodo & 0x0f) == Z_DEFLATED && (cMetodo >> 4) <= 7 && ((cMetodo << 8) | uchar(baInicio[1])) % 31 == 0;
  }

  // Bytes after the end of a stream: gzip may hold several members one after another (RFC 1952,
  // each a gzip stream of its own); nothing may follow a zlib or deflate stream.
  bool ProximoMembro()
  {
    if (!bPvGzip || inflateReset2(&z, 16 + MAX_WBITS) != Z_OK)
      return false;
    bPvFim = false;
    return true;
  }

  TResultado Inflate(const Bytef* pDados, size_t iTamanho, const TDescompactacao::TSaida& fSaida)
  {
    z.next_in = const_cast<Bytef*>(pDados);
    z.avail_in = uInt(iTamanho);
    for (;;) {
      z.next_out = reinterpret_cast<Bytef*>(aSaida.data());
      z.avail_out = uInt(aSaida.size());
      const int iRetorno = inflate(&z, Z_NO_FLUSH);
      if (iRetorno != Z_OK && iRetorno != Z_STREAM_END && iRetorno != Z_BUF_ERROR)
        return TResultado::Invalido;
      if (!Entrega(aSaida.size() - z.avail_out, fSaida))
        return TResultado::Interrompido;
      if (iRetorno == Z_STREAM_END) {
        bPvFim = true;
        if (z.avail_in == 0)
          return TResultado::Continua;
        if (!ProximoMembro())
          return TResultado::Invalido;
        continue;
      }
      if (z.avail_in == 0 && z.avail_out != 0)
        return TResultado::Continua;
    }
  }

  bool bPvGzip;
  bool bPvIniciado = false;
  bool bPvFim = false;
  QByteArray baPvInicio;
  z_stream z{};
};

class TZstd : public TDescompactacao::TEtapa
{
public:
  TZstd() : pPvContexto(ZSTD_createDCtx())
  {
    // A frame may ask for no larger window than HTTP's zstd coding admits (8 MiB).
    if (pPvContexto)
      ZSTD_DCtx_setParameter(pPvContexto, ZSTD_d_windowLogMax, 23);
  }
  ~TZstd() override { ZSTD_freeDCtx(pPvContexto); }

  TResultado Toma(const char* pDados, size_t iTamanho, const TDescompactacao::TSaida& fSaida) override
  {
    if (!pPvContexto)
      return TResultado::Invalido;
    ZSTD_inBuffer Entrada{pDados, iTamanho, 0};
    for (;;) {
      ZSTD_outBuffer Saida{aSaida.data(), aSaida.size(), 0};
      const size_t iRetorno = ZSTD_decompressStream(pPvContexto, &Saida, &Entrada);
      if (ZSTD_isError(iRetorno))
        return TResultado::Invalido;
      if (!Entrega(Saida.pos, fSaida))
        return TResultado::Interrompido;
      // 0: a frame ended, all of it handed on (another frame may follow).
      bPvFim = iRetorno == 0;
      if (Entrada.pos == Entrada.size && Saida.pos < Saida.size)
        return TResultado::Continua;
    }
  }

  bool Terminou() const override { return bPvFim; }

private:
  ZSTD_DCtx* pPvContexto;
  bool bPvFim = false;
};

class TBrotli : public TDescompactacao::TEtapa
{
public:
  TBrotli() : pPvEstado(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr)) {}
  ~TBrotli() override { BrotliDecoderDestroyInstance(pPvEstado); }

  TResultado Toma(const char* pDados, size_t iTamanho, const TDescompactacao::TSaida& fSaida) override
  {
    if (!pPvEstado || (bPvFim && iTamanho > 0))
      return TResultado::Invalido;
    size_t iEntrada = iTamanho;
    const auto* pEntrada = reinterpret_cast<const uint8_t*>(pDados);
    while (!bPvFim) {
      size_t iLivre = aSaida.size();
      auto* pSaida = reinterpret_cast<uint8_t*>(aSaida.data());
      const BrotliDecoderResult eRetorno =
          BrotliDecoderDecompressStream(pPvEstado, &iEntrada, &pEntrada, &iLivre, &pSaida, nullptr);
      if (eRetorno == BROTLI_DECODER_RESULT_ERROR)
        return TResultado::Invalido;
      if (!Entrega(aSaida.size() - iLivre, fSaida))
        return TResultado::Interrompido;
      bPvFim = eRetorno == BROTLI_DECODER_RESULT_SUCCESS;
      if (eRetorno == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
        return TResultado::Continua;
    }
    return iEntrada == 0 ? TResultado::Continua : TResultado::Invalido;
  }

  bool Terminou() const override { return bPvFim; }

private:
  BrotliDecoderState* pPvEstado;
  bool bPvFim = false;
};

std::unique_ptr<TDescompactacao::TEtapa> Etapa(const QByteArray& baCodificacao)
{
  if (baCodificacao == "gzip" || baCodificacao == "x-gzip")
    return std::make_unique<TZlib>(true);
  if (baCodificacao == "deflate")
    return std::make_unique<TZlib>(false);
  if (baCodificacao == "br")
    return std::make_unique<TBrotli>();
  if (baCodificacao == "zstd")
    return std::make_unique<TZstd>();
  return nullptr;
}

} // namespace

TDescompactacao::TDescompactacao() = default;

TDescompactacao::~TDescompactacao() = default;

bool TDescompactacao::Prepara(const QList<QByteArray>& lCodificacoes)
{
  lEtapas.clear();
  bRecebeu = false;
  for (const QByteArray& baCampo : lCodificacoes)
    for (const QByteArray& baNome : baCampo.split(',')) {
      const QByteArray baCodificacao = baNome.trimmed().toLower();
      if (baCodificacao.isEmpty() || baCodificacao == "identity")
        continue;
      std::unique_ptr<TEtapa> pEtapa = Etapa(baCodificacao);
      if (!pEtapa)
        return false;
      // The last coding named was applied last: it is undone first.
      lEtapas.insert(lEtapas.begin(), std::move(pEtapa));
    }
  return true;
}

TDescompactacao::TResultado TDescompactacao::Toma(const char* pDados, size_t iTamanho, const TSaida& fSaida)
{
  bRecebeu = bRecebeu || iTamanho > 0;
  return TomaDe(0, pDados, iTamanho, fSaida);
}

TDescompactacao::TResultado TDescompactacao::TomaDe(size_t iEtapa, const char* pDados, size_t iTamanho,
                                                    const TSaida& fSaida)
{
  if (iEtapa == lEtapas.size())
    return fSaida(pDados, iTamanho) ? TResultado::Continua : TResultado::Interrompido;
  // What stopped a later stage is what stopped this one.
  TResultado eSeguinte = TResultado::Continua;
  const TResultado eResultado = lEtapas[iEtapa]->Toma(pDados, iTamanho, [&](const char* pParte, size_t iParte) {
    eSeguinte = TomaDe(iEtapa + 1, pParte, iParte, fSaida);
    return eSeguinte == TResultado::Continua;
  });
  return eSeguinte != TResultado::Continua ? eSeguinte : eResultado;
}

bool TDescompactacao::Inteiro() const
{
  return !bRecebeu || std::all_of(lEtapas.begin(), lEtapas.end(), [](const auto& p) { return p->Terminou(); });
}
