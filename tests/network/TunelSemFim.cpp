#include "tests/network/TunelSemFim.h"

#include "tests/network/ProxyDoQt.h"
#include "tests/network/ServidorEmFluxo.h"

#include <gtest/gtest.h>

#include <string>

void ChamadasPorTunelSemFim(const std::function<void()>& fChamada)
{
  const auto PeloProxy = [&](bool bEmPedacos, bool bSenha, const std::function<void()>& fFaz) {
    TServidorEmFluxo Proxy(TunelRecusadoSemFim(bEmPedacos), true);
    const TProxyDoQt Qt(quint16(QUrl(Proxy.Url(QString())).port()), bSenha ? QStringLiteral("ana") : QString(),
                        bSenha ? QStringLiteral("s3nh@") : QString());
    fFaz();
  };
  // The first https call of a process (or the first after the default authorities changed)
  // converts the authorities it trusts for libcurl, the system's some 140: one is made before,
  // unmeasured.
  PeloProxy(false, false, fChamada);
  for (const bool bEmPedacos : {false, true})
    for (const bool bSenha : {false, true}) {
      const std::string sCaso = std::string(bEmPedacos ? "chunked" : "announced") + (bSenha ? ", with a password" : "");
      SCOPED_TRACE(sCaso);
      PeloProxy(bEmPedacos, bSenha, [&] {
        const TMedida Medida = Mede(fChamada, TCaminhoDoFim().Threads(TServidorEmFluxo::baNomeDaThread));
        ::testing::Test::RecordProperty("ms_ate_o_fim, " + sCaso, int(Medida.iMs));
        ::testing::Test::RecordProperty("processador_ms, " + sCaso, int(Medida.dProcessador * 1000));
        EXPECT_LT(Medida.iSemFila, 1500);
        EXPECT_LT(Medida.dProcessador, 0.5);
        ASSERT_GE(Medida.dPicoMiB, 0) << "the peak of the process's memory cannot be read here";
        EXPECT_LT(Medida.dPicoMiB, 16.0);
      });
    }
}
