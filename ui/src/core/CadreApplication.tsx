import { Fragment, Suspense } from "react";
import { Link, NavLink, Outlet, useLocation } from "react-router";
import { PreparationIaLocale } from "../ai/PreparationIaLocale";
import { ErrorBoundary } from "./ErrorBoundary";
import { BandeauMiseAJour } from "../settings/BandeauMiseAJour";
import { BandeauErreurDemarrage } from "./BandeauErreurDemarrage";
import { DevisCatalogueProvider } from "./catalogue/DevisCatalogueProvider";
import { EcranChargement } from "./EcranChargement";
import { ENTREES_NAVIGATION, type EntreeNavigation } from "./navigation";
import { VERSION_APPLICATION } from "./version";

const ENTREES_MOBILES = ENTREES_NAVIGATION.filter((e) => e.mobile);

function classeLienLateral({ isActive }: { isActive: boolean }): string {
  const base = "flex items-center gap-3 rounded-lg px-3 py-2 text-sm font-medium transition-colors";
  return isActive ? `${base} bg-blue-50 text-blue-700` : `${base} text-slate-600 hover:bg-slate-100 hover:text-slate-900`;
}

function classeLienMobile({ isActive }: { isActive: boolean }): string {
  const base = "flex min-w-0 flex-1 basis-0 flex-col items-center gap-1 px-1 py-2 text-center text-[11px] font-medium leading-tight";
  return isActive ? `${base} text-blue-700` : `${base} text-slate-500`;
}

/** The frame around every business page: side column, banners, bottom bar. */
export function CadreApplication() {
  const { pathname } = useLocation();

  return (
    <PreparationIaLocale>
      <DevisCatalogueProvider>
        <div className="min-h-screen bg-slate-50 text-slate-900">
          <aside className="fixed inset-y-0 left-0 hidden w-64 flex-col border-r border-slate-200 bg-slate-50 md:flex">
            <div className="flex items-center gap-3 px-5 py-5">
              <img src="/logo.svg" alt="" width={40} height={40} className="h-10 w-10 rounded-lg" />
              <div className="min-w-0">
                <div className="text-base font-semibold leading-tight text-slate-900">Merovak</div>
                <div className="text-xs text-slate-500">Chiffrage · Données locales</div>
              </div>
            </div>
            <nav className="flex-1 space-y-1 overflow-y-auto px-3">
              <LiensNavigation entrees={ENTREES_NAVIGATION} classe={classeLienLateral} taille={18} />
            </nav>
            <footer className="space-y-2 border-t border-slate-200 px-5 py-4 text-xs text-slate-500">
              <p>Vos données restent sur votre appareil. Aucune synchronisation cloud.</p>
              <p>
                <Link to="/mentions-legales" className="hover:text-slate-700 hover:underline">
                  Mentions légales
                </Link>
                {" · "}
                <Link to="/confidentialite" className="hover:text-slate-700 hover:underline">
                  Confidentialité
                </Link>
                {" · "}
                <span>v{VERSION_APPLICATION}</span>
              </p>
            </footer>
          </aside>

          <main className="pb-20 md:pb-0 md:pl-64">
            <div className="mx-auto max-w-7xl px-4 py-6 md:px-8">
              <BandeauErreurDemarrage />
              <BandeauMiseAJour />
              <Suspense fallback={<EcranChargement />}>
                {/* Keyed by path: another path always mounts a fresh page; a failed page keeps the frame. */}
                <Fragment key={pathname}>
                  <ErrorBoundary>
                    <Outlet />
                  </ErrorBoundary>
                </Fragment>
              </Suspense>
            </div>
          </main>

          <nav
            aria-label="Navigation principale"
            className="fixed inset-x-0 bottom-0 z-20 flex border-t border-slate-200 bg-white md:hidden"
          >
            <LiensNavigation entrees={ENTREES_MOBILES} classe={classeLienMobile} taille={20} />
          </nav>
        </div>
      </DevisCatalogueProvider>
    </PreparationIaLocale>
  );
}

function LiensNavigation(props: {
  entrees: readonly EntreeNavigation[];
  classe: (etat: { isActive: boolean }) => string;
  taille: number;
}) {
  return props.entrees.map(({ to, label, icon: Icone }) => (
    <NavLink key={to} to={to} end={to === "/"} className={props.classe}>
      <Icone size={props.taille} aria-hidden="true" />
      <span>{label}</span>
    </NavLink>
  ));
}
