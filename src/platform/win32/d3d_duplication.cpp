#include "platform/win32/d3d_duplication.h"

#include <d3d11.h>
#include <dxgi1_2.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace platform::win32 {
namespace {

using Microsoft::WRL::ComPtr;

std::string hresult_text(const char* call, HRESULT result) {
    char text[64];
    std::snprintf(text, sizeof text, "%s 0x%08lX", call, static_cast<unsigned long>(result));
    return text;
}

DesktopRect desktop_rect_of(const RECT& r) {
    return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
            static_cast<int>(r.bottom - r.top)};
}

bool meets(const DesktopRect& a, const DesktopRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool holds(const DesktopRect& outer, const DesktopRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// QueryPerformanceCounter values (LastPresentTime) as steady time: through
// the age of the value, read against a pair of readings of both clocks, so
// nothing depends on where the steady clock counts from.
SteadyTime steady_time_of_qpc(LONGLONG qpc) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER now_qpc;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now_qpc);
    const SteadyTime now = std::chrono::steady_clock::now();
    const double age_s =
        static_cast<double>(now_qpc.QuadPart - qpc) / static_cast<double>(frequency.QuadPart);
    return now -
           std::chrono::duration_cast<SteadyTime::duration>(std::chrono::duration<double>(age_s));
}

// An output of an adapter, with where it lies on the desktop.
struct OutputOnAdapter {
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIOutput> output;
    DesktopRect bounds;
    DXGI_MODE_ROTATION rotation = DXGI_MODE_ROTATION_IDENTITY;
};

class D3dSession final : public DuplicationSession {
  public:
    D3dSession(ComPtr<ID3D11DeviceContext> context, ComPtr<IDXGIOutputDuplication> duplication,
               ComPtr<ID3D11Texture2D> staging, const DesktopRect& output_bounds,
               const DesktopRect& region)
        : context_(std::move(context)),
          duplication_(std::move(duplication)),
          staging_(std::move(staging)),
          output_bounds_(output_bounds),
          region_(region) {}

    ~D3dSession() override {
        if (held_) duplication_->ReleaseFrame();
    }

    D3dSession(const D3dSession&) = delete;
    D3dSession& operator=(const D3dSession&) = delete;
    D3dSession(D3dSession&&) = delete;
    D3dSession& operator=(D3dSession&&) = delete;

    AcquiredFrame acquire_next_frame(std::chrono::milliseconds timeout) override {
        DXGI_OUTDUPL_FRAME_INFO info{};
        ComPtr<IDXGIResource> resource;
        const HRESULT result = duplication_->AcquireNextFrame(static_cast<UINT>(timeout.count()),
                                                              &info, resource.GetAddressOf());
        if (result == DXGI_ERROR_WAIT_TIMEOUT) return {AcquireStatus::Timeout, {}, {}, {}, {}};
        if (result == DXGI_ERROR_ACCESS_LOST) return {AcquireStatus::AccessLost, {}, {}, {}, {}};
        if (FAILED(result)) {
            return {AcquireStatus::Failed, {}, {}, {}, hresult_text("AcquireNextFrame", result)};
        }
        held_ = true;
        frame_ = std::move(resource);
        AcquiredFrame frame{AcquireStatus::Frame, {}, {}, {}, {}};
        if (info.LastPresentTime.QuadPart == 0) return frame;  // only the pointer
        frame.presented = steady_time_of_qpc(info.LastPresentTime.QuadPart);
        if (!read_changed_rectangles(info.TotalMetadataBufferSize, frame)) {
            frame.dirty = {output_bounds_};  // unknown where: all of it
        }
        return frame;
    }

    const BgraImage& copy_region() override {
        if (!held_) throw PlatformError("no duplicated frame held");
        ComPtr<ID3D11Texture2D> desktop;
        const HRESULT as_texture = frame_.As(&desktop);
        if (FAILED(as_texture)) throw PlatformError(hresult_text("IDXGIResource::As", as_texture));
        const int left = region_.x - output_bounds_.x;
        const int top = region_.y - output_bounds_.y;
        const D3D11_BOX box{static_cast<UINT>(left),
                            static_cast<UINT>(top),
                            0,
                            static_cast<UINT>(left + region_.width),
                            static_cast<UINT>(top + region_.height),
                            1};
        context_->CopySubresourceRegion(staging_.Get(), 0, 0, 0, 0, desktop.Get(), 0, &box);
        D3D11_MAPPED_SUBRESOURCE mapped{};
        const HRESULT map = context_->Map(staging_.Get(), 0, D3D11_MAP_READ, 0, &mapped);
        if (FAILED(map)) throw PlatformError(hresult_text("ID3D11DeviceContext::Map", map));
        const std::size_t row_bytes =
            static_cast<std::size_t>(region_.width) * BGRA_BYTES_PER_PIXEL;
        pixels_.resize(row_bytes * region_.height);
        const auto* source = static_cast<const std::uint8_t*>(mapped.pData);
        for (int y = 0; y < region_.height; ++y) {
            std::memcpy(pixels_.data() + row_bytes * y, source + std::size_t{mapped.RowPitch} * y,
                        row_bytes);
        }
        context_->Unmap(staging_.Get(), 0);
        image_ = {pixels_.data(), region_.width, region_.height, row_bytes};
        return image_;
    }

    void release_frame() override {
        if (!held_) return;
        frame_.Reset();
        held_ = false;
        // A loss reported here shows again at the next acquire.
        duplication_->ReleaseFrame();
    }

  private:
    // The frame's moved and redrawn rectangles in desktop pixels; false when
    // the frame does not tell them.
    bool read_changed_rectangles(UINT metadata_bytes, AcquiredFrame& frame) {
        if (metadata_bytes == 0) return false;
        metadata_.resize(metadata_bytes);
        UINT used = 0;
        if (FAILED(duplication_->GetFrameMoveRects(
                metadata_bytes, reinterpret_cast<DXGI_OUTDUPL_MOVE_RECT*>(metadata_.data()),
                &used))) {
            return false;
        }
        const auto* moves = reinterpret_cast<const DXGI_OUTDUPL_MOVE_RECT*>(metadata_.data());
        for (UINT i = 0; i < used / sizeof(DXGI_OUTDUPL_MOVE_RECT); ++i) {
            frame.moved_to.push_back(on_desktop(moves[i].DestinationRect));
        }
        if (FAILED(duplication_->GetFrameDirtyRects(
                metadata_bytes, reinterpret_cast<RECT*>(metadata_.data()), &used))) {
            return false;
        }
        const auto* dirty = reinterpret_cast<const RECT*>(metadata_.data());
        for (UINT i = 0; i < used / sizeof(RECT); ++i) frame.dirty.push_back(on_desktop(dirty[i]));
        return true;
    }

    // Output pixels (unrotated outputs only) to desktop pixels.
    DesktopRect on_desktop(const RECT& r) const {
        DesktopRect rect = desktop_rect_of(r);
        rect.x += output_bounds_.x;
        rect.y += output_bounds_.y;
        return rect;
    }

    ComPtr<ID3D11DeviceContext> context_;
    ComPtr<IDXGIOutputDuplication> duplication_;
    ComPtr<ID3D11Texture2D> staging_;
    DesktopRect output_bounds_;
    DesktopRect region_;
    ComPtr<IDXGIResource> frame_;
    bool held_ = false;
    std::vector<std::uint8_t> metadata_;  // DWORD-aligned by the allocator
    std::vector<std::uint8_t> pixels_;
    BgraImage image_;
};

DuplicationOpenFailure failure(DuplicationUnavailable kind, std::string detail = {}) {
    return {kind, std::move(detail)};
}

// Hardware adapters of the system: more than one on a hybrid laptop, where a
// duplication made on the other one fails with DXGI_ERROR_UNSUPPORTED.
int hardware_adapter_count(IDXGIFactory1& factory) {
    int count = 0;
    ComPtr<IDXGIAdapter1> adapter;
    for (UINT i = 0;
         factory.EnumAdapters1(i, adapter.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND; ++i) {
        DXGI_ADAPTER_DESC1 desc{};
        if (SUCCEEDED(adapter->GetDesc1(&desc)) && (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) == 0) {
            ++count;
        }
    }
    return count;
}

std::vector<OutputOnAdapter> desktop_outputs(IDXGIFactory1& factory) {
    std::vector<OutputOnAdapter> outputs;
    ComPtr<IDXGIAdapter1> adapter;
    for (UINT i = 0;
         factory.EnumAdapters1(i, adapter.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND; ++i) {
        ComPtr<IDXGIOutput> output;
        for (UINT j = 0;
             adapter->EnumOutputs(j, output.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND;
             ++j) {
            DXGI_OUTPUT_DESC desc{};
            if (FAILED(output->GetDesc(&desc)) || !desc.AttachedToDesktop) continue;
            outputs.push_back(
                {adapter, output, desktop_rect_of(desc.DesktopCoordinates), desc.Rotation});
        }
    }
    return outputs;
}

DuplicationUnavailable kind_of_duplicate_failure(HRESULT result, IDXGIFactory1& factory) {
    switch (result) {
        case E_NOTIMPL:
            return DuplicationUnavailable::NotImplemented;
        case E_ACCESSDENIED:
            return DuplicationUnavailable::AccessDenied;
        case DXGI_ERROR_NOT_CURRENTLY_AVAILABLE:
            return DuplicationUnavailable::NotCurrentlyAvailable;
        case DXGI_ERROR_SESSION_DISCONNECTED:
            return DuplicationUnavailable::Unsupported;
        case DXGI_ERROR_UNSUPPORTED:
            return hardware_adapter_count(factory) > 1 ? DuplicationUnavailable::WrongAdapter
                                                       : DuplicationUnavailable::Unsupported;
        default:
            return DuplicationUnavailable::Failed;
    }
}

bool is_plain_bgra(DXGI_FORMAT format) {
    return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
}

bool is_unrotated(DXGI_MODE_ROTATION rotation) {
    return rotation == DXGI_MODE_ROTATION_IDENTITY || rotation == DXGI_MODE_ROTATION_UNSPECIFIED;
}

class D3dDuplication final : public DesktopDuplication {
  public:
    DuplicationOpening open(const DesktopRect& region) override {
        // A remote session has no duplication to give (DXGI_ERROR_UNSUPPORTED).
        if (GetSystemMetrics(SM_REMOTESESSION) != 0) {
            return failure(DuplicationUnavailable::Unsupported);
        }
        ComPtr<IDXGIFactory1> factory;
        const HRESULT made = CreateDXGIFactory1(IID_PPV_ARGS(factory.GetAddressOf()));
        if (FAILED(made)) {
            return failure(DuplicationUnavailable::NotImplemented,
                           hresult_text("CreateDXGIFactory1", made));
        }
        const std::vector<OutputOnAdapter> outputs = desktop_outputs(*factory.Get());
        if (outputs.empty())
            return failure(DuplicationUnavailable::NotImplemented, "no DXGI output");
        const OutputOnAdapter* home = nullptr;
        int met = 0;
        for (const OutputOnAdapter& output : outputs) {
            if (!meets(output.bounds, region)) continue;
            ++met;
            if (holds(output.bounds, region)) home = &output;
        }
        if (met > 1) return failure(DuplicationUnavailable::AcrossOutputs);
        if (home == nullptr) return failure(DuplicationUnavailable::OffOutputs);
        if (!is_unrotated(home->rotation))
            return failure(DuplicationUnavailable::UnsupportedFormat);
        return open_on(*factory.Get(), *home, region);
    }

  private:
    static DuplicationOpening open_on(IDXGIFactory1& factory, const OutputOnAdapter& home,
                                      const DesktopRect& region) {
        ComPtr<ID3D11Device> device;
        ComPtr<ID3D11DeviceContext> context;
        // The adapter is given, so the driver type must be "unknown".
        const HRESULT created = D3D11CreateDevice(
            home.adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
            device.GetAddressOf(), nullptr, context.GetAddressOf());
        if (FAILED(created)) {
            return failure(created == E_NOTIMPL || created == DXGI_ERROR_UNSUPPORTED
                               ? DuplicationUnavailable::NotImplemented
                               : DuplicationUnavailable::Failed,
                           hresult_text("D3D11CreateDevice", created));
        }
        ComPtr<IDXGIOutput1> output1;
        if (FAILED(home.output.As(&output1))) {
            return failure(DuplicationUnavailable::NotImplemented, "no IDXGIOutput1");
        }
        ComPtr<IDXGIOutputDuplication> duplication;
        const HRESULT duplicated =
            output1->DuplicateOutput(device.Get(), duplication.GetAddressOf());
        if (FAILED(duplicated)) {
            return failure(kind_of_duplicate_failure(duplicated, factory),
                           hresult_text("DuplicateOutput", duplicated));
        }
        DXGI_OUTDUPL_DESC desc{};
        duplication->GetDesc(&desc);
        if (!is_plain_bgra(desc.ModeDesc.Format) || !is_unrotated(desc.Rotation)) {
            return failure(DuplicationUnavailable::UnsupportedFormat);
        }
        D3D11_TEXTURE2D_DESC staging_desc{};
        staging_desc.Width = static_cast<UINT>(region.width);
        staging_desc.Height = static_cast<UINT>(region.height);
        staging_desc.MipLevels = 1;
        staging_desc.ArraySize = 1;
        staging_desc.Format = desc.ModeDesc.Format;
        staging_desc.SampleDesc.Count = 1;
        staging_desc.Usage = D3D11_USAGE_STAGING;
        staging_desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ComPtr<ID3D11Texture2D> staging;
        const HRESULT staged =
            device->CreateTexture2D(&staging_desc, nullptr, staging.GetAddressOf());
        if (FAILED(staged)) {
            return failure(DuplicationUnavailable::Failed, hresult_text("CreateTexture2D", staged));
        }
        return std::make_unique<D3dSession>(std::move(context), std::move(duplication),
                                            std::move(staging), home.bounds, region);
    }
};

}  // namespace

std::unique_ptr<DesktopDuplication> open_d3d_duplication() {
    return std::make_unique<D3dDuplication>();
}

}  // namespace platform::win32
