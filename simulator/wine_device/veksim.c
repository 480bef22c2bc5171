/* A driver for Wine only, which loads it as an ordinary user-mode module. */
#include "simulator/wine_device/bridge.h"

#include <ddk/wdm.h>

static NTSTATUS EndRequest(IRP* irp, NTSTATUS status, ULONG count)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = count;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

static void OnAnswer(void* token, long count)
{
    IRP* irp = token;
    (void)IoSetCancelRoutine(irp, NULL);
    EndRequest(irp, count < 0 ? STATUS_UNSUCCESSFUL : STATUS_SUCCESS, count < 0 ? 0 : count);
}

static void NTAPI OnCancel(DEVICE_OBJECT* device, IRP* irp)
{
    (void)device;
    IoReleaseCancelSpinLock(irp->CancelIrql);
    SimCancel(irp);
}

static NTSTATUS NTAPI OnOpenOrClose(DEVICE_OBJECT* device, IRP* irp)
{
    (void)device;
    return EndRequest(irp, STATUS_SUCCESS, 0);
}

static NTSTATUS NTAPI OnDeviceControl(DEVICE_OBJECT* device, IRP* irp)
{
    const IO_STACK_LOCATION* stack = IoGetCurrentIrpStackLocation(irp);
    (void)device;
    IoMarkIrpPending(irp);
    (void)IoSetCancelRoutine(irp, OnCancel);
    SimSubmit(irp, stack->Parameters.DeviceIoControl.IoControlCode, irp->AssociatedIrp.SystemBuffer,
              stack->Parameters.DeviceIoControl.InputBufferLength,
              stack->Parameters.DeviceIoControl.OutputBufferLength, OnAnswer);
    return STATUS_PENDING;
}

NTSTATUS NTAPI DriverEntry(DRIVER_OBJECT* driver, UNICODE_STRING* registryPath)
{
    UNICODE_STRING name = RTL_CONSTANT_STRING(L"\\Device\\VekSim");
    /* The path that SetupAPI reports for the device that veksim.reg describes. */
    UNICODE_STRING link =
        RTL_CONSTANT_STRING(L"\\??\\ROOT#VEKSIM#0000#{AE18AA60-7F6A-11D4-97DD-00010229B959}");
    DEVICE_OBJECT* device = NULL;
    (void)registryPath;

    driver->MajorFunction[IRP_MJ_CREATE] = OnOpenOrClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = OnOpenOrClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = OnDeviceControl;

    const NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
    return NT_SUCCESS(status) ? IoCreateSymbolicLink(&link, &name) : status;
}
