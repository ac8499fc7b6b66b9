#include "ui/Accessibility.h"

#include <commctrl.h>
#include <objbase.h>
#include <oleacc.h>

#include <utility>

#include "platform/dlls/SystemDlls.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x0A11;

bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's standard object for a control, with the description's name,
// role and state in place of its own; everything else is the standard
// object's. It keeps its own copy of the description, so a reader that holds
// it after the window is gone asks nothing that has gone with the window.
class ReaderObject final : public IAccessible, public IOleWindow {
 public:
  ReaderObject(HWND control, IAccessible* standard, ReaderView view)
      : control_(control), standard_(standard), view_(std::move(view)) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
    } else if (riid == IID_IOleWindow) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: the standard object's type information, invoked on this object
  // so that a script asking by name gets the same answers.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(riid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* badArgument) override {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    const HRESULT got = standard_->GetTypeInfo(0, lcid, &info);
    if (FAILED(got)) return got;
    const HRESULT done =
        DispInvoke(static_cast<IAccessible*>(this), info, id, flags, params, result, exception, badArgument);
    info->Release();
    return done;
  }

  // IAccessible: what the description says.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = nullptr;
    if (view_.name.empty() || view_.decorative) return S_FALSE;
    *name = SysAllocStringLen(view_.name.data(), static_cast<UINT>(view_.name.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    role->vt = VT_I4;
    role->lVal = view_.role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT got = standard_->get_accState(child, state);
    if (FAILED(got) || !IsSelf(child) || state->vt != VT_I4) return got;
    if (view_.decorative) state->lVal |= STATE_SYSTEM_INVISIBLE;
    if (!view_.focusable) state->lVal &= ~STATE_SYSTEM_FOCUSABLE;
    if (view_.role == ROLE_SYSTEM_CHECKBUTTON || view_.role == ROLE_SYSTEM_RADIOBUTTON) {
      DWORD_PTR checked = BST_UNCHECKED;
      if (SendMessageTimeoutW(control_, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &checked) &&
          checked == BST_CHECKED)
        state->lVal |= STATE_SYSTEM_CHECKED;
      else
        state->lVal &= ~STATE_SYSTEM_CHECKED;
    }
    return got;
  }

  // IAccessible: the standard object's answers.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

  // IOleWindow: lets a reader find the control from its object.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = control_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  ~ReaderObject() { standard_->Release(); }

  LONG refs_ = 1;
  HWND control_;
  IAccessible* standard_;
  const ReaderView view_;
};

// oleacc's two calls, from the system folder at the first use; COM for the
// thread from then on, until the process ends.
struct ReaderSupport {
  decltype(&CreateStdAccessibleObject) createStandard = nullptr;
  decltype(&LresultFromObject) answer = nullptr;

  static const ReaderSupport& Get() {
    static ComApartment apartment;
    static const ReaderSupport support = [] {
      ReaderSupport s;
      if (HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll")) {
        s.createStandard = reinterpret_cast<decltype(&CreateStdAccessibleObject)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "CreateStdAccessibleObject")));
        s.answer = reinterpret_cast<decltype(&LresultFromObject)>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "LresultFromObject")));
      }
      return s;
    }();
    return support;
  }
};

LRESULT CALLBACK DescribedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
  auto* view = reinterpret_cast<ReaderView*>(data);
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    const ReaderSupport& support = ReaderSupport::Get();
    IAccessible* standard = nullptr;
    if (support.createStandard && support.answer &&
        SUCCEEDED(support.createStandard(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard)))) {
      auto* object = new ReaderObject(hwnd, standard, *view);
      const LRESULT answer = support.answer(IID_IAccessible, wParam, static_cast<IAccessible*>(object));
      object->Release();
      if (answer > 0) return answer;
    }
  }
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, DescribedProc, kSubclassId);
    delete view;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

void ShowToReaders(HWND control, ReaderView view) {
  if (!control) return;
  DWORD_PTR old = 0;
  if (GetWindowSubclass(control, DescribedProc, kSubclassId, &old)) delete reinterpret_cast<ReaderView*>(old);
  auto* kept = new ReaderView(std::move(view));
  if (!SetWindowSubclass(control, DescribedProc, kSubclassId, reinterpret_cast<DWORD_PTR>(kept))) delete kept;
}

namespace {

// The text the system keeps for a control: the radio buttons hide theirs
// from their own painting, and this asks no window procedure.
std::wstring ShownText(HWND control) {
  wchar_t text[256] = {};
  const int n = InternalGetWindowText(control, text, 256);
  return std::wstring(text, n > 0 ? n : 0);
}

}  // namespace

void ScreenReaders::Describe(const LoginControls& c) {
  // The pictures only decorate: the browser pictures' names are already the
  // radio buttons' own, and the background and the logo say nothing.
  for (HWND picture : {c.Image1, c.Image2, c.Image3, c.HotSpotImage2})
    ShowToReaders(picture, {.role = ROLE_SYSTEM_GRAPHIC, .decorative = true, .focusable = false});
  // The sign-in button is pressed with the mouse or by Enter on the browser
  // choice; it never takes the focus.
  ShowToReaders(c.btn_giris, {.name = ShownText(c.btn_giris), .role = ROLE_SYSTEM_PUSHBUTTON, .focusable = false});
  // Each edit box is named by the label beside it.
  const std::pair<HWND, HWND> labelled[] = {{c.sLabel1, c.edit_kuladi}, {c.sLabel2, c.edit_sifre}};
  for (const auto& [label, edit] : labelled) {
    ShowToReaders(label, {.name = ShownText(label), .role = ROLE_SYSTEM_STATICTEXT, .focusable = false});
    ShowToReaders(edit, {.name = ShownText(label), .role = ROLE_SYSTEM_TEXT});
  }
  ShowToReaders(c.chb_hatirla, {.name = ShownText(c.chb_hatirla), .role = ROLE_SYSTEM_CHECKBUTTON});
  for (HWND radio : {c.rb_chrome, c.rb_mozilla})
    ShowToReaders(radio, {.name = ShownText(radio), .role = ROLE_SYSTEM_RADIOBUTTON});
}
